/*
 * Stateless geometry, stroke and colour helpers; capsule() and strokeInside() build their outlines
 * through roundedRect(), so they share its radius cap.
 */
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

QPainterPath Shapes::roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // std::clamp needs its bounds in order, so rect must not have a negative width or height.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath Shapes::capsule(const QRectF &rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void Shapes::strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    // A width of 1 gives a 0.5 pen whose centre line lies 0.25 inside, covering the band from 0 to
    // 0.5; a radius of 8 shrinks to 7.75 to stay concentric.
    const qreal inset = width / 4;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    painter.save();
    QPen pen(color, width / 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(r - inset, 0.0)));
    painter.restore();
}

QColor Shapes::brightened(const QColor &color, qreal amount)
{
    const auto shift = [amount](float component) { return std::clamp(component + float(amount), 0.0f, 1.0f); };
    return QColor::fromRgbF(shift(color.redF()), shift(color.greenF()), shift(color.blueF()), color.alphaF());
}

QColor Shapes::mix(const QColor &from, const QColor &to, qreal t)
{
    // At or beyond the ends the colour comes back as given, without a conversion through floats.
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace quillbox
