/*
 * Presents the canvas to assistive technology by answering for item count, place and keyboard item
 * from the canvas's live state, so no copy can go stale.
 */
#include "Quillbox/insight/ui/ImageTranslateCanvasAccessible.h"

#include "Quillbox/insight/ui/ImageTranslateCanvas.h"
#include "Quillbox/insight/ui/RecognizedLineAccessible.h"

namespace quillbox {

namespace {

// Qt tries the installed factories in turn; null leaves other objects to the remaining ones.
QAccessibleInterface *canvasFactory(const QString &, QObject *object)
{
    if (auto *canvas = qobject_cast<ImageTranslateCanvas *>(object))
        return new ImageTranslateCanvasAccessible(canvas);
    return nullptr;
}

} // namespace

ImageTranslateCanvasAccessible::ImageTranslateCanvasAccessible(ImageTranslateCanvas *canvas)
    : PaintedItemsAccessible(canvas, QAccessible::List)
{
}

void ImageTranslateCanvasAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&canvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

ImageTranslateCanvas *ImageTranslateCanvasAccessible::canvas() const
{
    // The cast holds because the constructor accepts nothing but an ImageTranslateCanvas.
    return static_cast<ImageTranslateCanvas *>(widget());
}

int ImageTranslateCanvasAccessible::itemCount() const
{
    return int(canvas()->rectangles().size());
}

PaintedItemAccessible *ImageTranslateCanvasAccessible::makeItem(int index) const
{
    return new RecognizedLineAccessible(canvas(), index);
}

QRect ImageTranslateCanvasAccessible::itemRect(int index) const
{
    return canvas()->lineRect(index);
}

int ImageTranslateCanvasAccessible::keyboardItem() const
{
    // Without a current line the answer is -1, an index no item has.
    return canvas()->currentLine().value_or(-1);
}

} // namespace quillbox
