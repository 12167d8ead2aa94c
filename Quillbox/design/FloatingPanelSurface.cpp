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
    painter.fillPath(shape, Materials::regular(scheme));
    painter.fillPath(shape, tint);
    Shapes::strokeInside(painter, rect, cornerRadius, Palette::hairlineStroke().resolve(scheme));
    painter.restore();
}

} // namespace quillbox
