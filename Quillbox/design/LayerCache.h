#pragma once

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace quillbox {

// Blits a cached image of a static layer instead of painting it again. Translucent antialiased fills are slow in the
// raster engine (it hands their spans to threads), and a control's layers repeat from paint to paint.
// key must name everything paint depends on besides the size of rect; the painter's scale and the position's
// fraction of a pixel are added. Under a scaling transform (a pressed control) the layer is painted directly.
class LayerCache
{
public:
    using Paint = std::function<void(QPainter &painter, const QRectF &rect)>;

    static void paint(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint);
};

} // namespace quillbox
