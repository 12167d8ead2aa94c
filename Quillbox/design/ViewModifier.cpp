/*
 * Paints a surface in layers around optional content; subclasses supply the shape and the layer
 * behind, and may add one on top.
 */
#include "Quillbox/design/ViewModifier.h"

#include "Quillbox/design/Palette.h"

#include <QPainter>

namespace quillbox {

ViewModifier::~ViewModifier() = default;

void ViewModifier::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme,
                         const std::function<void(QPainter &)> &content) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set, such as a scrolled area's.
    painter.setClipPath(shape(rect), Qt::IntersectClip);
    paintBehind(painter, rect, scheme);
    if (content) {
        // Content may change the pen, transform or clip; restoring them keeps paintOver()
        // unaffected.
        painter.save();
        content(painter);
        painter.restore();
    }
    paintOver(painter, rect, scheme);
    painter.restore();
}

void ViewModifier::paintOver(QPainter &, const QRectF &, ColorScheme) const
{
}

LabelEnvironment ViewModifier::labelEnvironment(ColorScheme scheme) const
{
    return LabelEnvironment::make(scheme, Palette::textPrimary().resolve(scheme));
}

} // namespace quillbox
