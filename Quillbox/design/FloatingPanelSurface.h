#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace quillbox {

// The rounded surface of a panel that floats over a window's content, a dropdown or a menu: the
// regular material, opaque, the panel's tint over it and a hairline border inside the edge.
class FloatingPanelSurface
{
public:
    static void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, const QColor &tint,
                      ColorScheme scheme);
};

} // namespace quillbox
