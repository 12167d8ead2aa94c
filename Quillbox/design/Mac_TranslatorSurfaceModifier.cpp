/*
 * Wraps the translator backdrop as a view modifier: the fill goes behind the content, the border
 * over it. The radius is kept once, inside the background object, and the fill, the stroke and the
 * clip shape read it there, so they stay aligned.
 */
#include "Quillbox/design/Mac_TranslatorSurfaceModifier.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

namespace quillbox {

Mac_TranslatorSurfaceModifier::Mac_TranslatorSurfaceModifier(qreal cornerRadius)
    : m_background(cornerRadius)
{
}

void Mac_TranslatorSurfaceModifier::paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    m_background.paint(painter, rect, scheme);
}

void Mac_TranslatorSurfaceModifier::paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    Shapes::strokeInside(painter, rect, m_background.cornerRadius(), Palette::surfaceStroke().resolve(scheme));
}

QPainterPath Mac_TranslatorSurfaceModifier::shape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, m_background.cornerRadius());
}

} // namespace quillbox
