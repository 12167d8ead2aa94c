/*
 * Paints and shapes the buttons of the image toolbar. One path, rounded on a single side, serves
 * both as a segment's clickable area and as its fill and border, so the two cannot drift apart;
 * symbols get no background and take the base class's hit shape. Selection is set at construction
 * and decides whether the segment is filled or only outlined.
 */
#include "Quillbox/insight/ui/ImageToolbarButtonStyle.h"

#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

namespace {

constexpr qreal segmentRadius = 4;
constexpr qreal borderWidth = 2;

// A rectangle with only its leading or only its trailing corners rounded.
QPainterPath segmentShape(const QRectF &rect, bool leading)
{
    // Capped at half the shorter side so that the corner arcs never overlap: a rect 6 high gets
    // radius 3 instead of 4.
    const qreal r = std::min(segmentRadius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath shape;
    if (leading) {
        shape.moveTo(rect.right(), rect.top());
        shape.lineTo(rect.left() + r, rect.top());
        shape.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 90, 90);
        shape.lineTo(rect.left(), rect.bottom() - r);
        shape.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
        shape.lineTo(rect.right(), rect.bottom());
    } else {
        shape.moveTo(rect.left(), rect.top());
        shape.lineTo(rect.right() - r, rect.top());
        // Angles count counter-clockwise from three o'clock, so this branch, which runs clockwise,
        // needs negative sweeps; the leading branch runs the other way with positive ones.
        shape.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        shape.lineTo(rect.right(), rect.bottom() - r);
        shape.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        shape.lineTo(rect.left(), rect.bottom());
    }
    shape.closeSubpath();
    return shape;
}

} // namespace

ImageToolbarButtonStyle::ImageToolbarButtonStyle(Kind kind, bool isSelected)
    : m_kind(kind)
    , m_isSelected(isSelected)
{
}

LabelEnvironment ImageToolbarButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    // The toolbar is near-black in both appearances.
    return LabelEnvironment::make(scheme, Qt::white, 13, FontWeight::regular, state.on);
}

QPainterPath ImageToolbarButtonStyle::hitShape(const QRectF &rect) const
{
    if (m_kind == Kind::symbol)
        return ButtonStyle::hitShape(rect);
    return segmentShape(rect, m_kind == Kind::leadingSegment);
}

void ImageToolbarButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &,
                                              ColorScheme scheme) const
{
    if (m_kind == Kind::symbol)
        return;
    const QColor accent = Palette::accent().resolve(scheme);
    const QPainterPath shape = segmentShape(rect, m_kind == Kind::leadingSegment);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    if (m_isSelected)
        painter.fillPath(shape, accent);
    // A border inside the bounds: twice its width stroked on the outline, the outer half clipped.
    painter.strokePath(shape, QPen(accent, 2 * borderWidth));
    painter.restore();
}

qreal ImageToolbarButtonStyle::opacity(const ButtonState &state) const
{
    // At pressed 1 the button is drawn at 0.6, at 0.5 it is drawn at 0.8, and unpressed at full
    // opacity.
    return 1.0 - 0.4 * state.pressed;
}

} // namespace quillbox
