#include "Quillbox/design/LayerCache.h"

#include <QCache>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillbox {

namespace {

// Room for antialiased edges and strokes that reach past the rectangle.
constexpr int bleed = 2;
// The height in device pixels of the bands a kept layer is drawn in, each when a repaint first needs it.
constexpr int bandHeight = 32;

// Where a layer lands: on whole device pixels, with the rectangle's fraction of a pixel inside it.
struct Placement {
    QPointF whole;
    QPointF fraction;
    QSize pixels;
    qreal scale;
    QString key;
};

// None where the layer is painted directly.
std::optional<Placement> place(const QPainter &painter, const QRectF &rect, const QString &key)
{
    const QTransform world = painter.worldTransform();
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (world.type() > QTransform::TxTranslate || rect.isEmpty())
        return std::nullopt;
    const QPointF device = world.map(rect.topLeft()) * scale;
    const QPointF whole(std::floor(device.x()) - bleed, std::floor(device.y()) - bleed);
    const QPointF fraction = device - whole;
    const QSize pixels(int(std::ceil(rect.width() * scale + fraction.x())) + bleed,
                       int(std::ceil(rect.height() * scale + fraction.y())) + bleed);
    const QString fullKey = QStringLiteral("%1|%2x%3|%4|%5,%6")
                                .arg(key)
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(scale)
                                .arg(std::lround(fraction.x() * 8))
                                .arg(std::lround(fraction.y() * 8));
    return Placement{whole, fraction, pixels, scale, fullKey};
}

// The rows from top of the layer, as many as fit in height.
QImage drawLayer(const QPainter &painter, const Placement &placement, const QRectF &rect,
                 const LayerCache::Paint &paint, int top, int height)
{
    QImage layer(placement.pixels.width(), height, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.translate(0, -top);
        layerPainter.scale(placement.scale, placement.scale);
        paint(layerPainter, QRectF(placement.fraction / placement.scale, rect.size()));
    }
    // Set once drawn, so that landing it never copies a shared image to change its ratio.
    layer.setDevicePixelRatio(placement.scale);
    return layer;
}

void land(QPainter &painter, const Placement &placement, const QImage &layer, int top)
{
    const QPointF origin = placement.whole + QPointF(0, top);
    painter.drawImage(painter.worldTransform().inverted().map(origin / placement.scale), layer);
}

} // namespace

void LayerCache::paint(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint)
{
    const std::optional<Placement> placement = place(painter, rect, key);
    if (!placement) {
        paint(painter, rect);
        return;
    }
    static QMutex mutex;
    // Cost in kilobytes: about 16 MB of layers.
    static QCache<QString, QImage> cache(16 * 1024);
    QImage layer;
    {
        QMutexLocker lock(&mutex);
        if (const QImage *found = cache.object(placement->key))
            layer = *found;
    }
    if (layer.isNull()) {
        layer = drawLayer(painter, *placement, rect, paint, 0, placement->pixels.height());
        QMutexLocker lock(&mutex);
        cache.insert(placement->key, new QImage(layer), std::max(1, int(layer.sizeInBytes() / 1024)));
    }
    land(painter, *placement, layer, 0);
}

void LayerCache::paintKept(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint,
                           const QRegion &region)
{
    // Under a clip of several rectangles Qt lays images down a row at a time, which costs many times
    // more than under one: the layer is laid down rectangle by rectangle of the region.
    for (const QRect &part : region) {
        painter.setClipRect(part);
        paintKeptPart(painter, rect, key, paint, part);
    }
}

void LayerCache::paintKeptPart(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint,
                               const QRect &part)
{
    const std::optional<Placement> placement = place(painter, rect, key);
    // A repaint of the whole draws it directly: the bands kept are those of the parts repainted alone.
    if (!placement || QRectF(part).contains(rect)) {
        paint(painter, rect);
        return;
    }
    if (m_key != placement->key) {
        m_key = placement->key;
        m_bands.assign((placement->pixels.height() + bandHeight - 1) / bandHeight, QImage());
    }
    // The layer's rows part covers, its antialiased edges included.
    const QRectF device = painter.worldTransform().mapRect(QRectF(part));
    const int first = std::max(0, int(std::floor(device.top() * placement->scale - placement->whole.y())) / bandHeight);
    const int last = std::min(int(m_bands.size()) - 1,
                              int(std::ceil(device.bottom() * placement->scale - placement->whole.y())) / bandHeight);
    for (int band = first; band <= last; ++band) {
        const int top = band * bandHeight;
        if (m_bands[band].isNull())
            m_bands[band] = drawLayer(painter, *placement, rect, paint, top,
                                      std::min(bandHeight, placement->pixels.height() - top));
        land(painter, *placement, m_bands[band], top);
    }
}

void LayerCache::clear()
{
    m_bands.clear();
    m_key.clear();
}

} // namespace quillbox
