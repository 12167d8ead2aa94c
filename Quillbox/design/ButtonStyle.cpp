#include "Quillbox/design/ButtonStyle.h"

#include <QPainter>

namespace quillbox {

ButtonStyle::~ButtonStyle() = default;

void ButtonStyle::paint(QPainter &painter, const QRectF &rect, const ButtonState &state, ColorScheme scheme,
                        const ButtonLabel &label) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal factor = scale(state);
    if (factor != 1.0) {
        painter.translate(rect.center());
        painter.scale(factor, factor);
        painter.translate(-rect.center());
    }
    painter.setOpacity(painter.opacity() * opacity(state));
    paintBackground(painter, rect, state, scheme);
    label.paint(painter, rect.marginsRemoved(labelPadding()), labelEnvironment(state, scheme));
    paintOverlay(painter, rect, state, scheme);
    painter.restore();
}

QSizeF ButtonStyle::sizeThatFits(const QSizeF &labelSize) const
{
    const QMarginsF padding = labelPadding();
    return labelSize + QSizeF(padding.left() + padding.right(), padding.top() + padding.bottom());
}

qreal ButtonStyle::labelWidth(qreal width) const
{
    return width - labelPadding().left() - labelPadding().right();
}

QPainterPath ButtonStyle::hitShape(const QRectF &rect) const
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

qreal ButtonStyle::scale(const ButtonState &state) const
{
    return state.isEnabled ? 1.0 - 0.03 * state.pressed : 1.0;
}

qreal ButtonStyle::opacity(const ButtonState &state) const
{
    return state.isEnabled ? 1.0 : 0.4;
}

} // namespace quillbox
