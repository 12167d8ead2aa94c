#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

namespace quillbox {

// One item a widget paints itself (a row, a line), as a screen reader finds it below the widget's
// own interface: no object and no children of its own, its rectangle the item's in the widget.
class PaintedItemAccessible : public QAccessibleInterface
{
public:
    PaintedItemAccessible(QWidget *owner, int index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;

    int index() const { return m_index; }

protected:
    // Whether the item is still there, its owner alive.
    virtual bool exists() const = 0;
    // In the owner's coordinates.
    virtual QRect localRect() const = 0;

    QWidget *owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
    int m_index;
};

} // namespace quillbox
