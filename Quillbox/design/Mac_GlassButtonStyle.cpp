#include "Quillbox/design/Mac_GlassButtonStyle.h"

#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>

namespace quillbox {

Mac_GlassButtonStyle::Mac_GlassButtonStyle(qreal height, qreal horizontalPadding, qreal fontSize, qreal cornerRadius,
                                           Mac_GlassButtonVariant variant)
    : m_height(height)
    , m_horizontalPadding(horizontalPadding)
    , m_fontSize(fontSize)
    , m_cornerRadius(cornerRadius)
    , m_variant(variant)
{
}

QSizeF Mac_GlassButtonStyle::sizeThatFits(const QSizeF &labelSize) const
{
    return {labelSize.width() + 2 * m_horizontalPadding, m_height};
}

LabelEnvironment Mac_GlassButtonStyle::labelEnvironment(const ButtonState &, ColorScheme scheme) const
{
    LabelEnvironment environment;
    environment.pointSize = m_fontSize;
    environment.weight = FontWeight::medium;
    environment.scheme = scheme;
    environment.foreground = m_variant == Mac_GlassButtonVariant::primary
        ? QColor(Qt::white)
        : withOpacity(Palette::textPrimary().resolve(scheme), 0.92);
    environment.secondary = Palette::textSecondary().resolve(scheme);
    return environment;
}

void Mac_GlassButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                           ColorScheme scheme) const
{
    const QPainterPath shape = Shapes::roundedRect(rect, m_cornerRadius);
    if (m_variant == Mac_GlassButtonVariant::primary) {
        const QColor accent = Palette::accent().resolve(scheme);
        DropShadow::paint(painter, rect, m_cornerRadius, withOpacity(accent, 0.2), 10, QPointF(0, 3));
        // Brighter under the pointer, back to the plain accent while held down.
        painter.fillPath(shape, Shapes::brightened(accent, 0.08 * state.hovered * (1.0 - state.pressed)));
        return;
    }
    painter.fillPath(shape, Materials::thin(scheme));
    painter.fillPath(shape, Palette::glassFill().resolve(scheme));
    const qreal highlight = std::max(state.hovered, state.pressed);
    if (highlight > 0)
        painter.fillPath(shape, withOpacity(Palette::textPrimary().resolve(scheme), 0.06 * highlight));
    Shapes::strokeInside(painter, shape, Palette::hairlineStroke().resolve(scheme));
}

} // namespace quillbox
