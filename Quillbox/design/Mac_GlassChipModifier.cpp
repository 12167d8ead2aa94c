/*
 * Paints a rounded glass surface in two passes. paintBehind() lays down the material and then the
 * tint, and paintOver() strokes the border separately, so it can go on top of the content. Both
 * passes and shape() use the same radius, which keeps fill, border and outline aligned.
 */
#include "Quillbox/design/Mac_GlassChipModifier.h"

#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

Mac_GlassChipModifier::Mac_GlassChipModifier(qreal cornerRadius)
    : m_cornerRadius(cornerRadius)
{
}

void Mac_GlassChipModifier::paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    const QPainterPath path = shape(rect);
    painter.fillPath(path, Materials::thin(scheme));
    painter.fillPath(path, Palette::glassFill().resolve(scheme));
}

void Mac_GlassChipModifier::paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    Shapes::strokeInside(painter, rect, m_cornerRadius, Palette::hairlineStroke().resolve(scheme));
}

QPainterPath Mac_GlassChipModifier::shape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, m_cornerRadius);
}

} // namespace quillbox
