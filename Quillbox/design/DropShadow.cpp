#include "Quillbox/design/DropShadow.h"

#include "Quillbox/design/Shapes.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>

#include <algorithm>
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

// The small mask stretched to the size by repeating its row and its column at corner (both inside
// it): the rows and columns before stay as they are, those after move to the far end.
QImage stretched(const QImage &small, QSize pixels, int corner)
{
    if (small.size() == pixels)
        return small;
    const QSize cut = pixels - small.size();
    QImage full(pixels, small.format());
    for (int y = 0; y < pixels.height(); ++y) {
        const int from = y < corner ? y : std::max(corner, y - cut.height());
        const auto *source = reinterpret_cast<const QRgb *>(small.constScanLine(from));
        auto *target = reinterpret_cast<QRgb *>(full.scanLine(y));
        if (cut.width() == 0) {
            std::copy_n(source, small.width(), target);
            continue;
        }
        std::copy_n(source, corner, target);
        std::fill_n(target + corner, cut.width(), source[corner]);
        std::copy_n(source + corner, small.width() - corner, target + corner + cut.width());
    }
    return full;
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
            // Three box passes approximate a gaussian whose spread matches the radius.
            const int box = std::max(1, int(std::lround(radius * scale / 3.0)));
            // Past the corners and the blur's reach every column of the mask is the same, and so is
            // every row: only a shape as large as the corners need is blurred, whatever the size,
            // and its middle is stretched. The cut is whole pixels, so the edges land on the
            // pixels they would have.
            const int corner = int(std::ceil((margin + cornerRadius) * scale)) + 3 * box + 1;
            const QSize small(std::min(pixels.width(), 2 * corner + 1), std::min(pixels.height(), 2 * corner + 1));
            const QSizeF cut = QSizeF(pixels - small) / scale;
            mask = QImage(small, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter p(&mask);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(scale, scale);
                p.fillPath(Shapes::roundedRect(QRectF(margin, margin, shapeRect.width() - cut.width(),
                                                      shapeRect.height() - cut.height()),
                                               cornerRadius),
                           Qt::black);
            }
            for (int i = 0; i < 3; ++i)
                boxBlur(mask, box);
            mask = stretched(mask, pixels, corner);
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
