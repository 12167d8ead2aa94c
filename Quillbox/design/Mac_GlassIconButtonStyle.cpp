/*
 * Styles a fixed-size icon button on rounded glass. The larger of the hover and press amounts
 * drives both the icon's opacity and the fill, so pressing a fully hovered button changes neither.
 * The background and the border are separate steps that share one radius with hitShape().
 */
#include "Quillbox/design/Mac_GlassIconButtonStyle.h"

#include "Quillbox/design/LayerCache.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillbox {

Mac_GlassIconButtonStyle::Mac_GlassIconButtonStyle(const Measurements &measurements)
    : m_size(measurements.size)
    , m_cornerRadius(measurements.cornerRadius)
{
}

// The label size is ignored, so a large icon does not grow the button.
QSizeF Mac_GlassIconButtonStyle::sizeThatFits(const QSizeF &) const
{
    return {m_size, m_size};
}

LabelEnvironment Mac_GlassIconButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    // Half a hover gives an opacity of 0.7 + 0.3 * 0.5 = 0.85; full hover or press gives 1.0.
    const qreal highlight = std::max(state.hovered, state.pressed);
    return LabelEnvironment::make(scheme, withOpacity(Palette::textPrimary().resolve(scheme), 0.7 + 0.3 * highlight),
                                  14, FontWeight::medium, state.on);
}

QPainterPath Mac_GlassIconButtonStyle::hitShape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, m_cornerRadius);
}

void Mac_GlassIconButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                               ColorScheme scheme) const
{
    const QPainterPath shape = Shapes::roundedRect(rect, m_cornerRadius);
    const qreal highlight = std::max(state.hovered, state.pressed);
    painter.fillPath(shape, Materials::thin(scheme));
    // Blends between the two fills rather than stacking them, so the resting fill does not add to
    // the hover fill.
    painter.fillPath(
        shape,
        Shapes::mix(Palette::controlFill().resolve(scheme), Palette::controlFillHover().resolve(scheme), highlight));
}

void Mac_GlassIconButtonStyle::paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &,
                                            ColorScheme scheme) const
{
    Shapes::strokeInside(painter, rect, m_cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
