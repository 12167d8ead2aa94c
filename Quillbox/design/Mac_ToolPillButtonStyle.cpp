/*
 * Cross-fades a pill between a faint tinted look and a gradient fill as state.on goes from 0 to 1.
 * The tint and border scale with 1 - state.on while the gradient and the white label scale with
 * state.on, so the looks trade places without a jump.
 */
#include "Quillbox/design/Mac_ToolPillButtonStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

namespace {

qreal emphasis(const ButtonState &state)
{
    return std::max({state.on, state.hovered, state.pressed});
}

} // namespace

Mac_ToolPillButtonStyle::Mac_ToolPillButtonStyle(Mac_ToolPillTone tone, bool isActive)
    : m_tone(tone)
    , m_isActive(isActive)
{
}

QSizeF Mac_ToolPillButtonStyle::sizeThatFits(const QSizeF &labelSize) const
{
    // The 20 is the 10 left and 10 right of labelPadding(); change them together.
    return {labelSize.width() + 20, 28};
}

LabelEnvironment Mac_ToolPillButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    LabelEnvironment environment = LabelEnvironment::make(
        scheme, Shapes::mix(toolPillTint(m_tone), Qt::white, state.on), 11.5, FontWeight::medium, state.on);
    // Secondary parts of the label follow the same blend, so they turn white along with the rest.
    environment.secondary = environment.foreground;
    return environment;
}

QPainterPath Mac_ToolPillButtonStyle::hitShape(const QRectF &rect) const
{
    return Shapes::capsule(rect);
}

void Mac_ToolPillButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                              ColorScheme) const
{
    const QPainterPath shape = Shapes::capsule(rect);
    // A hovered pill has 0.1 when off, 0.05 halfway to active and 0 once active.
    const qreal tintOpacity = 0.1 * emphasis(state) * (1.0 - state.on);
    if (tintOpacity > 0)
        painter.fillPath(shape, withOpacity(toolPillTint(m_tone), tintOpacity));
    if (state.on > 0) {
        painter.save();
        // setOpacity replaces the painter's value, so the opacity already in force is multiplied
        // in: 0.5 outside and 0.5 here gives 0.25.
        painter.setOpacity(painter.opacity() * state.on);
        painter.fillPath(shape, toolPillGradient(m_tone, rect));
        painter.restore();
    }
}

void Mac_ToolPillButtonStyle::paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                           ColorScheme) const
{
    // An active pill has no border.
    const qreal borderOpacity = 0.3 * emphasis(state) * (1.0 - state.on);
    if (borderOpacity > 0)
        Shapes::strokeInside(painter, rect, Shapes::fullyRounded, withOpacity(toolPillTint(m_tone), borderOpacity));
}

} // namespace quillbox
