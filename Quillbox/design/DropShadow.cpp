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

// One axis of the stretch: the mask's first corner pixels stay as they are, its pixel at corner
// is repeated over the cut and one more, and the rest moves to the far end.
struct Span {
    int from, length, to, stretchedLength;
};

std::vector<Span> spans(int maskLength, int fullLength, int corner)
{
    const int cut = fullLength - maskLength;
    if (cut == 0)
        return {{0, maskLength, 0, maskLength}};
    return {{0, corner, 0, corner},
            {corner, 1, corner, cut + 1},
            {corner + 1, maskLength - corner - 1, corner + cut + 1, maskLength - corner - 1}};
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
    // Three box passes approximate a gaussian whose spread matches the radius.
    const int box = std::max(1, int(std::lround(radius * scale / 3.0)));
    // Past the corners and the blur's reach every column of the mask is the same, and so is every
    // row: only a shape as large as the corners need is blurred and kept, whatever the size, and
    // its middle row and column are stretched as it is drawn. The cut is whole pixels, so the edges
    // land on the pixels they would have.
    const int corner = int(std::ceil((margin + cornerRadius) * scale)) + 3 * box + 1;
    const QSize small(std::min(pixels.width(), 2 * corner + 1), std::min(pixels.height(), 2 * corner + 1));
    const QSizeF cut = QSizeF(pixels - small) / scale;
    const QSizeF drawn(shapeRect.width() - cut.width(), shapeRect.height() - cut.height());
    const QString key = QStringLiteral("%1x%2|%3x%4|%5|%6|%7|%8")
                            .arg(small.width())
                            .arg(small.height())
                            .arg(drawn.width())
                            .arg(drawn.height())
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
            mask = QImage(small, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter p(&mask);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(scale, scale);
                p.fillPath(Shapes::roundedRect(QRectF(QPointF(margin, margin), drawn), cornerRadius), Qt::black);
            }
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
    // The mask's pixels are laid over the shadow's whole rectangle as one stretched picture would be.
    const QRectF target(shapeRect.topLeft() + offset - QPointF(margin, margin),
                        QSizeF(shapeRect.width() + 2 * margin, shapeRect.height() + 2 * margin));
    const qreal xPerPixel = target.width() / pixels.width(), yPerPixel = target.height() / pixels.height();
    for (const Span &row : spans(small.height(), pixels.height(), corner)) {
        for (const Span &column : spans(small.width(), pixels.width(), corner)) {
            const QRectF piece(target.x() + column.to * xPerPixel, target.y() + row.to * yPerPixel,
                               column.stretchedLength * xPerPixel, row.stretchedLength * yPerPixel);
            // The middle lies past the blur's reach inside the shape: one pixel of the plain colour,
            // which a fill lays down as it is, without stretching a picture pixel by pixel.
            if (row.from == corner && column.from == corner)
                painter.fillRect(piece, color);
            else
                painter.drawImage(piece, mask, QRectF(column.from, row.from, column.length, row.length));
        }
    }
}

} // namespace quillbox
