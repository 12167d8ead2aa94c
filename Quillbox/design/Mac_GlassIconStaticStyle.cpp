/*
 * Gives passive content the look of a glass icon button by forwarding to m_button with a
 * default-constructed ButtonState. Changes to the button style's painting, outline or label
 * therefore show up here too.
 */
#include "Quillbox/design/Mac_GlassIconStaticStyle.h"

namespace quillbox {

// The size is kept here as well for fixedSize(), because the button style's own m_size is private.
Mac_GlassIconStaticStyle::Mac_GlassIconStaticStyle(const Mac_GlassIconButtonStyle::Measurements &measurements)
    : m_size(measurements.size)
    , m_button(measurements)
{
}

void Mac_GlassIconStaticStyle::paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    m_button.paintBackground(painter, rect, ButtonState{}, scheme);
}

void Mac_GlassIconStaticStyle::paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    m_button.paintOverlay(painter, rect, ButtonState{}, scheme);
}

QPainterPath Mac_GlassIconStaticStyle::shape(const QRectF &rect) const
{
    return m_button.hitShape(rect);
}

LabelEnvironment Mac_GlassIconStaticStyle::labelEnvironment(ColorScheme scheme) const
{
    return m_button.labelEnvironment(ButtonState{}, scheme);
}

} // namespace quillbox
