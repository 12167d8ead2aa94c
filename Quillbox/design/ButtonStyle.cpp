/*
 * Paints a button by calling the hooks a concrete style supplies: background, then label, then
 * overlay, scaled by the state, with the focus ring last. A control at full opacity goes straight
 * into the caller's painter, while a faded one is drawn into an offscreen image first and laid
 * down once. Sizing and label placement both read labelPadding(), so a style that overrides it
 * keeps the two in step.
 */
#include "Quillbox/design/ButtonStyle.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Palette.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillbox {

namespace {

// Room around a faded control for what it paints outside its rectangle (shadows).
constexpr qreal layerMargin = 24;

} // namespace

ButtonStyle::~ButtonStyle() = default;

void ButtonStyle::paint(QPainter &painter, const QRectF &rect, const ButtonState &state, ColorScheme scheme,
                        const ButtonLabel &label) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal factor = scale(state);
    if (factor != 1.0) {
        // Moving the centre to the origin and back makes the control shrink evenly: at 0.97 a
        // button 100 wide draws 97 wide, 1.5 in from each side.
        painter.translate(rect.center());
        painter.scale(factor, factor);
        painter.translate(-rect.center());
    }
    const qreal fade = opacity(state);
    if (fade >= 1.0) {
        paintLayers(painter, rect, state, scheme, label);
        if (state.hasFocus)
            paintFocusRing(painter, rect, scheme);
        painter.restore();
        return;
    }
    // The whole control fades as one layer, so its overlapping fills do not show through one another.
    const QRectF area = rect.adjusted(-layerMargin, -layerMargin, layerMargin, layerMargin);
    // The length of the transformed x axis gives the scale even under rotation, the press scaling
    // included; the floor keeps the division and the image size sensible for a collapsed
    // transform.
    const QTransform device = painter.deviceTransform();
    const qreal scaleFactor = std::max(std::hypot(device.m11(), device.m12()), 0.01);
    // A 100 by 30 button has an area of 148 by 78, so at a scale of 2 the layer is 296 by 156
    // pixels.
    QImage layer((area.size() * scaleFactor).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With this ratio the layer is painted and drawn in the caller's units while keeping its full
    // device resolution.
    layer.setDevicePixelRatio(scaleFactor);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        layerPainter.translate(-area.topLeft());
        paintLayers(layerPainter, rect, state, scheme, label);
    }
    // Multiplied in, so a fade already set by the caller still counts; the ring below is drawn
    // under it too.
    painter.setOpacity(painter.opacity() * fade);
    painter.drawImage(area.topLeft(), layer);
    if (state.hasFocus)
        paintFocusRing(painter, rect, scheme);
    painter.restore();
}

void ButtonStyle::paintFocusRing(QPainter &painter, const QRectF &rect, ColorScheme scheme) const
{
    // An accent line on the edge with a thin line of the window's colour inside it, so the ring
    // shows on an accent fill too.
    const auto stroke = [&](qreal inset, qreal width, const QColor &color) {
        QPen pen(color, width);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(focusRingShape(rect.adjusted(inset, inset, -inset, -inset)), pen);
    };
    stroke(1.0, 2.0, withOpacity(Palette::accent().resolve(scheme), 0.9));
    stroke(2.5, 1.0, withOpacity(Palette::windowBackground().resolve(scheme), 0.9));
}

void ButtonStyle::paintLayers(QPainter &painter, const QRectF &rect, const ButtonState &state, ColorScheme scheme,
                              const ButtonLabel &label) const
{
    paintBackground(painter, rect, state, scheme);
    label.paint(painter, rect.marginsRemoved(labelPadding()), labelEnvironment(state, scheme));
    paintOverlay(painter, rect, state, scheme);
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
    // Follows the animated channel: half pressed gives 0.985. A disabled button ignores the press.
    return state.isEnabled ? 1.0 - 0.03 * state.pressed : 1.0;
}

qreal ButtonStyle::opacity(const ButtonState &state) const
{
    // Any value below 1 sends paint() through the offscreen layer.
    return state.isEnabled ? 1.0 : 0.4;
}

} // namespace quillbox
