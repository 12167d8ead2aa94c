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
    // A stroke centred on the outline and clipped to the shape, so only its inner half shows.
    static void strokeInside(QPainter &painter, const QPainterPath &shape, const QColor &color, qreal width = 1.0);
    // The brightness adjustment of a fill: every component moved by amount (in 0..1).
    static QColor brightened(const QColor &color, qreal amount);
    // Linear mix: t 0 gives from, 1 gives to.
    static QColor mix(const QColor &from, const QColor &to, qreal t);
};

} // namespace quillbox
