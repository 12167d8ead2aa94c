/*
 * Turns a chip's size, variant and flags into measures, colors and shapes. The constructor copies
 * the chip and looks up its metrics once, and the other methods read those two members. The
 * background goes behind the label and the outline over it; the button state is ignored
 * throughout, so hover comes from the chip's own flag.
 */
#include "Quillbox/library/ui/Mac_LibraryChipStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

Mac_LibraryChipStyle::Metrics Mac_LibraryChipStyle::metrics(Mac_LibraryChipSize size)
{
    switch (size) {
    case Mac_LibraryChipSize::small:
        // The values follow the field order of Metrics: horizontal padding, height, symbol size,
        // title size, corner radius, text opacity.
        return {6, 16, 10, 10, 4, 0.7};
    case Mac_LibraryChipSize::filter:
        return {8, 24, 12, 11.5, 12, 0.8};
    case Mac_LibraryChipSize::detailTag:
        return {8, 20, 10, 11, 10, 0.8};
    case Mac_LibraryChipSize::regular:
        break;
    }
    // The regular size breaks out of the switch to reach this return, so every path yields a
    // value.
    return {10, 28, 13, 13, 14, 0.8};
}

Mac_LibraryChipStyle::Mac_LibraryChipStyle(const Mac_LibraryChip &chip)
    : m_chip(chip)
    , m_metrics(metrics(chip.size))
{
}

QSizeF Mac_LibraryChipStyle::sizeThatFits(const QSizeF &labelSize) const
{
    // Only the label's width counts. A small chip with a label 40 wide measures 40 + 2 * 6 = 52 by
    // 16.
    return {labelSize.width() + 2 * m_metrics.horizontalPadding, m_metrics.height};
}

QMarginsF Mac_LibraryChipStyle::labelPadding() const
{
    return {m_metrics.horizontalPadding, 0, m_metrics.horizontalPadding, 0};
}

LabelEnvironment Mac_LibraryChipStyle::labelEnvironment(const ButtonState &, ColorScheme scheme) const
{
    // An active chip takes the full accent color, and foregroundOpacity has no effect on it.
    // Otherwise the chip's own opacity wins over the size's default.
    const QColor foreground = m_chip.isActive
        ? Palette::accent().resolve(scheme)
        : withOpacity(Palette::textPrimary().resolve(scheme),
                      m_chip.foregroundOpacity.value_or(m_metrics.defaultTextOpacity));
    return LabelEnvironment::make(scheme, foreground, m_metrics.titleFontSize, m_chip.weight);
}

QPainterPath Mac_LibraryChipStyle::hitShape(const QRectF &rect) const
{
    // The whole rounded rectangle, transparent parts included.
    return Shapes::roundedRect(rect, m_metrics.cornerRadius);
}

void Mac_LibraryChipStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &,
                                           ColorScheme scheme) const
{
    const QPainterPath shape = Shapes::roundedRect(rect, m_metrics.cornerRadius);
    QColor fill;
    // Being active outranks the variant: glass and solid chips get the same accent fill.
    if (m_chip.isActive) {
        fill = withOpacity(Palette::accent().resolve(scheme), 0.10);
    } else if (m_chip.variant == Mac_LibraryChipVariant::glass) {
        fill = Palette::glassFillAlt().resolve(scheme);
    } else {
        // Built when drawn, dark variant first, as the solid chip's own adaptive fill.
        const AdaptiveColor solid(withOpacity(Palette::textPrimary().dark(), 0.08), rgb255(255, 255, 255, 0.94));
        fill = solid.resolve(scheme);
    }
    painter.fillPath(shape, fill);
    if (m_chip.size == Mac_LibraryChipSize::filter && m_chip.isHovered) {
        // The 12 equals the filter size's corner radius in metrics(), so the tint covers the fill
        // exactly; change the two together.
        painter.fillPath(Shapes::roundedRect(rect, 12),
                         m_chip.isActive ? withOpacity(Palette::accent().resolve(scheme), 0.08)
                                         : Palette::hoverHighlight().resolve(scheme));
    }
}

void Mac_LibraryChipStyle::paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &,
                                        ColorScheme scheme) const
{
    if (m_chip.variant == Mac_LibraryChipVariant::glass)
        Shapes::strokeInside(painter, rect, m_metrics.cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
