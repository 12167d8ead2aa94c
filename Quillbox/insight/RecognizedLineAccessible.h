#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace quillbox {

class ImageTranslateCanvas;

// One recognised line of the canvas as a screen reader hears it: a list item named by the text as
// shown (the translation or the original), the other text as its description.
class RecognizedLineAccessible : public QAccessibleInterface
{
public:
    RecognizedLineAccessible(ImageTranslateCanvas *canvas, int line);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int line() const { return m_line; }

private:
    QPointer<ImageTranslateCanvas> m_canvas;
    int m_line;
};

} // namespace quillbox
