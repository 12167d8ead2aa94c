#include "Quillbox/design/FloatingPanelSurface.h"

#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

void FloatingPanelSurface::paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &tint,
                                 ColorScheme scheme)
{
    const QPainterPath shape = Shapes::roundedRect(rect, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The platform's material blurs what lies under it; nothing does here, and through a
    // translucent one the text of the content below stays legible. Laid down opaque, it still
    // colours the tint as before.
    QColor material = Materials::regular(scheme);
    material.setAlphaF(1);
    painter.fillPath(shape, material);
    painter.fillPath(shape, tint);
    Shapes::strokeInside(painter, rect, cornerRadius, Palette::hairlineStroke().resolve(scheme));
    painter.restore();
}

} // namespace quillbox
