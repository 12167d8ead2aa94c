/*
 * Paints text buttons in two looks from one set of measurements. The primary look is drawn
 * directly, first a shadow and then the accent fill. The default look goes through LayerCache
 * under a key built from the radius, scheme and highlight, the values its drawing lambda depends
 * on besides the bounds.
 */
#include "Quillbox/design/Mac_GlassButtonStyle.h"

#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/LayerCache.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillbox {

Mac_GlassButtonStyle::Mac_GlassButtonStyle(const Measurements &measurements, Mac_GlassButtonVariant variant)
    : m_height(measurements.height)
    , m_horizontalPadding(measurements.horizontalPadding)
    , m_fontSize(measurements.fontSize)
    , m_cornerRadius(measurements.cornerRadius)
    , m_variant(variant)
{
}

QPainterPath Mac_GlassButtonStyle::focusRingShape(const QRectF &rect) const
{
    return Shapes::roundedRect(rect, m_cornerRadius);
}

QSizeF Mac_GlassButtonStyle::sizeThatFits(const QSizeF &labelSize) const
{
    // Only the width follows the label: a label 40 wide with a padding of 12 gives 64, at the
    // fixed height.
    return {labelSize.width() + 2 * m_horizontalPadding, m_height};
}

LabelEnvironment Mac_GlassButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    const QColor foreground = m_variant == Mac_GlassButtonVariant::primary
        ? QColor(Qt::white)
        : withOpacity(Palette::textPrimary().resolve(scheme), 0.92);
    return LabelEnvironment::make(scheme, foreground, m_fontSize, FontWeight::medium, state.on);
}

// The primary brightening is 0.08 * hovered * (1 - pressed): 0.08 when hovered, 0.04 halfway into
// a press and 0 when fully held.
void Mac_GlassButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                           ColorScheme scheme) const
{
    if (m_variant == Mac_GlassButtonVariant::primary) {
        const QPainterPath shape = Shapes::roundedRect(rect, m_cornerRadius);
        const QColor accent = Palette::accent().resolve(scheme);
        DropShadow::paint(painter, rect, m_cornerRadius, withOpacity(accent, 0.2), 10, QPointF(0, 3));
        // Brighter under the pointer, back to the plain accent while held down.
        painter.fillPath(shape, Shapes::brightened(accent, 0.08 * state.hovered * (1.0 - state.pressed)));
        return;
    }
    // Quantised, so the cached layers of an animation stay few.
    const qreal highlight = std::round(std::max(state.hovered, state.pressed) * 32) / 32;
    // Anything new that changes the drawing must join this key, or a layer made for another value
    // would be reused. Highlights of 0.50 and 0.51 both round to 16/32 and share one layer.
    const QString key = QStringLiteral("glassButton|%1|%2|%3").arg(m_cornerRadius).arg(int(scheme)).arg(highlight);
    LayerCache::paint(painter, rect, key, [&](QPainter &layer, const QRectF &bounds) {
        const QPainterPath glass = Shapes::roundedRect(bounds, m_cornerRadius);
        layer.fillPath(glass, Materials::thin(scheme));
        layer.fillPath(glass, Palette::glassFill().resolve(scheme));
        if (highlight > 0)
            layer.fillPath(glass, withOpacity(Palette::textPrimary().resolve(scheme), 0.06 * highlight));
        // The border comes last so that the fills do not cover it.
        Shapes::strokeInside(layer, bounds, m_cornerRadius, Palette::hairlineStroke().resolve(scheme));
    });
}

} // namespace quillbox
