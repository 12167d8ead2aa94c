/*
 * Joins a chip's values to their drawing: each call makes a style from the chip as it is now, and
 * measuring and painting use the same label.
 */
#include "Quillbox/library/ui/Mac_LibraryChip.h"

#include "Quillbox/design/ButtonState.h"
#include "Quillbox/library/ui/Mac_LibraryChipStyle.h"

namespace quillbox {

Mac_LibraryChipStyle Mac_LibraryChip::style() const
{
    return Mac_LibraryChipStyle(*this);
}

ButtonLabel Mac_LibraryChip::label() const
{
    const Mac_LibraryChipStyle::Metrics metrics = Mac_LibraryChipStyle::metrics(size);
    ButtonLabel label;
    if (icon)
        label.symbol(*icon, metrics.symbolFontSize, FontWeight::medium);
    label.text(title, metrics.titleFontSize, weight);
    return label.spacing(4);
}

QSizeF Mac_LibraryChip::sizeThatFits() const
{
    // The style's label environment ignores the button state, so the resting one serves for
    // measuring as well as any other.
    const ButtonState resting = ButtonState::still();
    const Mac_LibraryChipStyle chipStyle = style();
    return chipStyle.sizeThatFits(label().size(chipStyle.labelEnvironment(resting, ColorScheme::light)));
}

void Mac_LibraryChip::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    style().paint(painter, rect, ButtonState::still(), scheme, label());
}

} // namespace quillbox
