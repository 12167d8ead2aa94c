#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace quillbox {

// The shapes and strokes the styles share.
class Shapes
{
public:
    // A rounded rectangle; the radius is capped at half the shorter side.
    static QPainterPath roundedRect(const QRectF &rect, qreal radius);
    static QPainterPath capsule(const QRectF &rect);
    // A radius that rounds a rectangle into a capsule.
    static constexpr qreal fullyRounded = 1e9;
    // What a stroke of width centred on the outline of roundedRect(rect, radius) shows once clipped to that shape:
    // its inner half. Drawn as a half-width stroke a quarter width inside, which needs no clipping.
    static void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                             qreal width = 1.0);
    // The brightness adjustment of a fill: every component moved by amount (in 0..1).
    static QColor brightened(const QColor &color, qreal amount);
    // Linear mix: t 0 gives from, 1 gives to.
    static QColor mix(const QColor &from, const QColor &to, qreal t);
};

} // namespace quillbox
