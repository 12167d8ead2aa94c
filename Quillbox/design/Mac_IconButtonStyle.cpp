/*
 * Styles an icon button that has no surface at rest. Hover and press amounts raise the icon's
 * opacity and fill in a rounded highlight, both tinted with the primary text colour. The highlight
 * and hitShape() use the same radius, so they cover the same area.
 */
#include "Quillbox/design/Mac_IconButtonStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

Mac_IconButtonStyle::Mac_IconButtonStyle(const Measurements &measurements)
    : m_size(measurements.size)
    , m_cornerRadius(measurements.cornerRadius)
    , m_iconSize(measurements.iconSize)
{
}

QSizeF Mac_IconButtonStyle::sizeThatFits(const QSizeF &) const
{
    return {m_size, m_size};
}

LabelEnvironment Mac_IconButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    const qreal active = std::max(state.hovered, state.pressed);
    // A disabled icon stays at 0.4 whatever the pointer does. An enabled one goes from 0.7 to 1.0,
    // with 0.85 at the halfway point.
    const qreal opacity = state.isEnabled ? 0.7 + 0.3 * active : 0.4;
    return LabelEnvironment::make(scheme, withOpacity(Palette::textPrimary().resolve(scheme), opacity), m_iconSize,
                                  FontWeight::medium, state.on);
}

QPainterPath Mac_IconButtonStyle::hitShape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, m_cornerRadius);
}

void Mac_IconButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                          ColorScheme scheme) const
{
    // 0.08 under the pointer, 0.10 while held; nothing at rest.
    const qreal opacity = 0.08 * std::max(state.hovered, state.pressed) + 0.02 * state.pressed;
    // Half a press without hover gives 0.04 + 0.01 = 0.05. At rest the sum is 0 and there is
    // nothing to fill.
    if (opacity <= 0)
        return;
    painter.fillPath(Shapes::roundedRect(rect, m_cornerRadius),
                     withOpacity(Palette::textPrimary().resolve(scheme), opacity));
}

} // namespace quillbox
