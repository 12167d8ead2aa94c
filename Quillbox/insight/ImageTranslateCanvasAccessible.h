#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace quillbox {

class ImageTranslateCanvas;

// The canvas as a screen reader finds it: a list whose items are the recognised lines, the one the
// keys are on focused while the canvas has the keyboard.
class ImageTranslateCanvasAccessible : public QAccessibleWidget
{
public:
    explicit ImageTranslateCanvasAccessible(ImageTranslateCanvas *canvas);
    ~ImageTranslateCanvasAccessible() override;

    // Registers the factory that gives every canvas this interface; once is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    ImageTranslateCanvas *canvas() const;

    // One interface per line position, made when first asked for; it reads the line there live.
    mutable QHash<int, QAccessible::Id> m_lines;
};

} // namespace quillbox
