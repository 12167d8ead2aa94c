#include "Quillbox/design/LayerCache.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

// Room for antialiased edges and strokes that reach past the rectangle.
constexpr int bleed = 2;

} // namespace

void LayerCache::paint(QPainter &painter, const QRectF &rect, const QString &key, const Paint &paint)
{
    const QTransform world = painter.worldTransform();
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (world.type() > QTransform::TxTranslate || rect.isEmpty()) {
        paint(painter, rect);
        return;
    }
    // Land the image on whole device pixels and keep the rectangle's fraction inside it.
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
    static QMutex mutex;
    // Cost in kilobytes: about 16 MB of layers.
    static QCache<QString, QImage> cache(16 * 1024);
    QImage layer;
    {
        QMutexLocker lock(&mutex);
        if (const QImage *found = cache.object(fullKey))
            layer = *found;
    }
    if (layer.isNull()) {
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHints(painter.renderHints());
            layerPainter.scale(scale, scale);
            paint(layerPainter, QRectF(fraction / scale, rect.size()));
        }
        QMutexLocker lock(&mutex);
        cache.insert(fullKey, new QImage(layer), std::max(1, int(layer.sizeInBytes() / 1024)));
    }
    layer.setDevicePixelRatio(scale);
    const QPointF origin = world.inverted().map(whole / scale);
    painter.drawImage(origin, layer);
}

} // namespace quillbox
