/*
 * Paints a glass capsule whose fill follows the strongest of three amounts: open, hovered and
 * pressed. The flag from the constructor is reported by isOn(), while the painting reads state.on,
 * which can lie between 0 and 1. Material and fill go down first, and the border is a separate
 * overlay that ignores the state.
 */
#include "Quillbox/design/Mac_LanguagePillButtonStyle.h"

#include "Quillbox/design/LayerCache.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillbox {

Mac_LanguagePillButtonStyle::Mac_LanguagePillButtonStyle(bool isOpen)
    : m_isOpen(isOpen)
{
}

LabelEnvironment Mac_LanguagePillButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    return LabelEnvironment::make(scheme, Palette::textPrimary().resolve(scheme), 13, FontWeight::regular, state.on);
}

QPainterPath Mac_LanguagePillButtonStyle::hitShape(const QRectF &rect) const
{
    return Shapes::capsule(rect);
}

void Mac_LanguagePillButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                                  ColorScheme scheme) const
{
    const QPainterPath shape = Shapes::capsule(rect);
    // Including state.on keeps the pill highlighted while its dropdown is open, even after the
    // pointer has left: on 1 with hovered 0 still gives 1.
    const qreal highlight = std::max({state.on, state.hovered, state.pressed});
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(
        shape,
        Shapes::mix(Palette::controlFill().resolve(scheme), Palette::controlFillHover().resolve(scheme), highlight));
}

void Mac_LanguagePillButtonStyle::paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &,
                                               ColorScheme scheme) const
{
    Shapes::strokeInside(painter, rect, Shapes::fullyRounded, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
