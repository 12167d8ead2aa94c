#include "Quillbox/design/DropShadow.h"

#include "Quillbox/design/Shapes.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>

#include <cmath>
#include <vector>

namespace quillbox {

namespace {

// One horizontal then vertical box pass over the alpha channel.
void boxBlur(QImage &image, int boxRadius)
{
    if (boxRadius < 1)
        return;
    const int w = image.width(), h = image.height(), span = 2 * boxRadius + 1;
    std::vector<int> line(std::max(w, h));
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j)
                line[j] = qAlpha(*at(i, j));
            int sum = 0;
            for (int j = -boxRadius; j <= boxRadius; ++j)
                sum += (j >= 0 && j < length) ? line[j] : 0;
            for (int j = 0; j < length; ++j) {
                const int a = sum / span;
                *at(i, j) = qRgba(0, 0, 0, a);
                const int out = j - boxRadius, in = j + boxRadius + 1;
                sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
            }
        }
    };
    const auto pixel = [&image](int x, int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)) + x; };
    pass(h, w, [&](int y, int x) { return pixel(x, y); });
    pass(w, h, [&](int x, int y) { return pixel(x, y); });
}

} // namespace

qreal DropShadow::reach(qreal radius)
{
    return std::ceil(radius * 1.5);
}

void DropShadow::paint(QPainter &painter, const QRectF &shapeRect, qreal cornerRadius, const QColor &color,
                       qreal radius, QPointF offset)
{
    if (radius <= 0 && offset.isNull())
        return;
    const qreal scale = std::max(std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12()), 0.01);
    const qreal margin = reach(radius);
    const QSize pixels((QSizeF(shapeRect.width() + 2 * margin, shapeRect.height() + 2 * margin) * scale).toSize());
    if (pixels.isEmpty())
        return;
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(cornerRadius)
                            .arg(radius)
                            .arg(scale)
                            .arg(color.rgba64().toArgb32(), 8, 16);
    static QMutex mutex;
    static QCache<QString, QImage> cache(64);
    QImage mask;
    {
        QMutexLocker lock(&mutex);
        if (const QImage *found = cache.object(key)) {
            mask = *found;
        } else {
            mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter p(&mask);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(scale, scale);
                p.fillPath(
                    Shapes::roundedRect(QRectF(margin, margin, shapeRect.width(), shapeRect.height()), cornerRadius),
                    Qt::black);
            }
            // Three box passes approximate a gaussian whose spread matches the radius.
            const int box = std::max(1, int(std::lround(radius * scale / 3.0)));
            for (int i = 0; i < 3; ++i)
                boxBlur(mask, box);
            {
                QPainter p(&mask);
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                p.fillRect(mask.rect(), color);
            }
            cache.insert(key, new QImage(mask));
        }
    }
    const QImage &tinted = mask;
    painter.drawImage(QRectF(shapeRect.topLeft() + offset - QPointF(margin, margin),
                             QSizeF(shapeRect.width() + 2 * margin, shapeRect.height() + 2 * margin)),
                      tinted);
}

} // namespace quillbox
