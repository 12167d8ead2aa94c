#pragma once

#include "Quillbox/design/PaintedItemsAccessible.h"

namespace quillbox {

class ImageTranslateCanvas;

// The canvas as a screen reader finds it: a list whose items are the recognised lines
// (RecognizedLineAccessible), the one the keys are on focused while the canvas has the keyboard.
class ImageTranslateCanvasAccessible : public PaintedItemsAccessible
{
public:
    explicit ImageTranslateCanvasAccessible(ImageTranslateCanvas *canvas);

    // Registers the factory that gives every canvas this interface; once is enough.
    static void install();

protected:
    int itemCount() const override;
    PaintedItemAccessible *makeItem(int index) const override;
    QRect itemRect(int index) const override;
    int keyboardItem() const override;

private:
    ImageTranslateCanvas *canvas() const;
};

} // namespace quillbox
