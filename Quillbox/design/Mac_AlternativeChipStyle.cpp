/*
 * Paints a capsule chip whose colours are blended by the amounts in ButtonState, so that hover,
 * press and selection can each be partway. The background lays a material and then a tinted fill
 * into one capsule, and the overlay strokes a border and a highlight inside its edge. Text, fill
 * and border each apply the on amount last.
 */
#include "Quillbox/design/Mac_AlternativeChipStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

Mac_AlternativeChipStyle::Mac_AlternativeChipStyle(bool isSelected)
    : m_isSelected(isSelected)
{
}

LabelEnvironment Mac_AlternativeChipStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    LabelEnvironment environment
        = LabelEnvironment::make(scheme,
                                 Shapes::mix(withOpacity(Palette::textPrimary().resolve(scheme), 0.9),
                                             Palette::accentText().resolve(scheme), state.on),
                                 11.5, FontWeight::medium, state.on);
    // Set afterwards because make() takes no line spacing; the chip's text may wrap.
    environment.lineSpacing = 2;
    return environment;
}

QPainterPath Mac_AlternativeChipStyle::hitShape(const QRectF &rect) const
{
    return Shapes::capsule(rect);
}

void Mac_AlternativeChipStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                               ColorScheme scheme) const
{
    const QPainterPath shape = Shapes::capsule(rect);
    // Built when drawn, dark variant first, as the chip's own adaptive fills.
    const QColor white(Qt::white);
    const AdaptiveColor resting(Palette::glassFill().dark(), withOpacity(white, 0.96));
    const AdaptiveColor hovered(Palette::controlFillHover().dark(), white);
    const AdaptiveColor pressed(Palette::controlFill().dark(), white);
    QColor fill = Shapes::mix(resting.resolve(scheme), hovered.resolve(scheme), state.hovered);
    // Each mix starts from the result before it, so the order decides which state prevails: with
    // on at 1 the fill is the accent at 0.15, however far hover and press have gone.
    fill = Shapes::mix(fill, pressed.resolve(scheme), state.pressed);
    fill = Shapes::mix(fill, withOpacity(Palette::accent().resolve(scheme), 0.15), state.on);
    // The material goes down first, since the fill over it can be translucent, as the 0.96 white
    // of the light resting chip is.
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(shape, fill);
}

void Mac_AlternativeChipStyle::paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                            ColorScheme scheme) const
{
    QColor border = Shapes::mix(Palette::hairlineStroke().resolve(scheme),
                                withOpacity(Palette::textPrimary().resolve(scheme), 0.1), state.hovered);
    border = Shapes::mix(border, withOpacity(Palette::accent().resolve(scheme), 0.4), state.on);
    Shapes::strokeInside(painter, rect, Shapes::fullyRounded, border);
    // The top highlight, added onto what lies below.
    const AdaptiveColor highlight(rgb255(255, 255, 255, 0.06), rgb255(255, 255, 255, 0.6));
    // Saved so that the additive mode ends with the highlight; left set, it would change whatever
    // is painted next with this painter.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    Shapes::strokeInside(painter, rect, Shapes::fullyRounded, highlight.resolve(scheme));
    painter.restore();
}

} // namespace quillbox
