/*
 * Draws a fixed-size icon button whose icon and background both follow one highlight amount, the
 * strongest of open, hovered and pressed. The label turns that amount into the opacity of its
 * colour, and the background into the opacity of its fill.
 */
#include "Quillbox/design/Mac_AppMenuButtonStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

namespace {

constexpr qreal cornerRadius = 6;

qreal highlight(const ButtonState &state)
{
    // The maximum and not a sum: open at 1 with hover at 0.5 stays 1, so hovering an open button
    // changes nothing.
    return std::max({state.on, state.hovered, state.pressed});
}

} // namespace

Mac_AppMenuButtonStyle::Mac_AppMenuButtonStyle(bool isOpen)
    : m_isOpen(isOpen)
{
}

QSizeF Mac_AppMenuButtonStyle::sizeThatFits(const QSizeF &) const
{
    return {28, 28};
}

LabelEnvironment Mac_AppMenuButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    // At rest the icon is at 0.7, half highlighted at 0.85, fully at 1; disabled it is 0.35
    // whatever the highlight.
    const qreal opacity = state.isEnabled ? 0.7 + 0.3 * highlight(state) : 0.35;
    return LabelEnvironment::make(scheme, withOpacity(Palette::textPrimary().resolve(scheme), opacity), 16,
                                  FontWeight::semibold, state.on);
}

QPainterPath Mac_AppMenuButtonStyle::hitShape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, cornerRadius);
}

void Mac_AppMenuButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                             ColorScheme scheme) const
{
    const qreal amount = highlight(state);
    if (amount <= 0)
        return;
    painter.fillPath(Shapes::roundedRect(rect, cornerRadius),
                     withOpacity(Palette::hoverHighlight().resolve(scheme), amount));
}

} // namespace quillbox
