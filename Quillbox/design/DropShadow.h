#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace quillbox {

// The soft shadow of a rounded rectangle, blurred once per size and colour and cached.
// radius is the blur radius in points, offset moves the shadow (y downwards).
class DropShadow
{
public:
    static void paint(QPainter &painter, const QRectF &shapeRect, qreal cornerRadius, const QColor &color, qreal radius,
                      QPointF offset);
    // How far a shadow reaches beyond its shape on each side.
    static qreal reach(qreal radius);
};

} // namespace quillbox
