#pragma once

#include "Quillbox/design/PaintedItemAccessible.h"

namespace quillbox {

class ImageTranslateCanvas;

// One recognised line of the canvas as a screen reader hears it: a list item named by the text as
// shown (the translation or the original), the other text as its description.
class RecognizedLineAccessible : public PaintedItemAccessible
{
public:
    RecognizedLineAccessible(ImageTranslateCanvas *canvas, int line);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

protected:
    bool exists() const override;
    QRect localRect() const override;

private:
    ImageTranslateCanvas *canvas() const;
};

} // namespace quillbox
