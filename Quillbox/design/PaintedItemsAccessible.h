#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace quillbox {

class PaintedItemAccessible;

// A widget that paints its items itself, as a screen reader finds it: its children are the items,
// one interface per position made when first asked for, which reads the item there live.
class PaintedItemsAccessible : public QAccessibleWidget
{
public:
    PaintedItemsAccessible(QWidget *widget, QAccessible::Role role);
    ~PaintedItemsAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    // Later items lie over earlier ones.
    QAccessibleInterface *childAt(int x, int y) const override;

protected:
    virtual int itemCount() const = 0;
    virtual PaintedItemAccessible *makeItem(int index) const = 0;
    // In the widget's coordinates.
    virtual QRect itemRect(int index) const = 0;
    // The item the keyboard is on while the widget has it; -1 for none.
    virtual int keyboardItem() const = 0;

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

} // namespace quillbox
