#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QRegion;

namespace quillbox {

// Blits a cached image of a static layer instead of painting it again. Translucent antialiased fills are slow in the
// raster engine (it hands their spans to threads), and a control's layers repeat from paint to paint.
// key must name everything paint depends on besides the size of rect; the painter's scale and the position's
// fraction of a pixel are added. Under a scaling transform (a pressed control) the layer is painted directly.
class LayerCache
{
public:
    using Paint = std::function<void(QPainter &painter, const QRectF &rect)>;

    // From a cache shared by every control, of about 16 MB.
    static void paint(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint);

    // The parts of rect that region (in the painter's coordinates) covers, from the one layer this object
    // keeps: a large surface its owner keeps while shown and lets go with clear(). The layer is kept in bands
    // across it, each drawn when a repaint of a part first needs it and all dropped when the key, the size,
    // the scale or the fraction changes, so that what is kept is what those repaints touch; a rectangle of
    // the region that covers all of rect is painted directly. Leaves the painter clipped to the last one.
    void paintKept(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint,
                   const QRegion &region);
    void clear();

private:
    void paintKeptPart(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint,
                       const QRect &part);

    QString m_key;
    std::vector<QImage> m_bands;
};

} // namespace quillbox
