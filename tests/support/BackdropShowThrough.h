#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace quillbox::test {

// How much of what lies under a floating surface shows through it, from 0 (nothing) to 1: the
// surface and its children drawn once over black and once over white, the largest difference of
// a pixel inside its rounded edge (the corners and the outermost pixels left out).
inline qreal backdropShowThrough(QWidget *surface, int cornerRadius)
{
    const qreal ratio = surface->devicePixelRatioF();
    const auto drawnOver = [&](Qt::GlobalColor backdrop) {
        QImage image(surface->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(backdrop);
        surface->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage overBlack = drawnOver(Qt::black);
    const QImage overWhite = drawnOver(Qt::white);
    const QRect bounds = surface->rect();
    const QRect across = bounds.adjusted(2, cornerRadius, -2, -cornerRadius);
    const QRect down = bounds.adjusted(cornerRadius, 2, -cornerRadius, -2);
    int largest = 0;
    for (int y = 0; y < overBlack.height(); ++y) {
        for (int x = 0; x < overBlack.width(); ++x) {
            const QPoint point(int(x / ratio), int(y / ratio));
            if (!across.contains(point) && !down.contains(point))
                continue;
            const QRgb black = overBlack.pixel(x, y);
            const QRgb white = overWhite.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(black) - qRed(white)), std::abs(qGreen(black) - qGreen(white)),
                                std::abs(qBlue(black) - qBlue(white))});
        }
    }
    return largest / 255.0;
}

} // namespace quillbox::test
