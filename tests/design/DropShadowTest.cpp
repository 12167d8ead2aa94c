#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Shapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count (GCC ships its runtime without the header): its allocator keeps no
// arena for mallinfo2 to read.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace quillbox;

namespace {

// One plain box pass over the alpha channel, rows then columns, nothing outside the image.
void plainBoxBlur(std::vector<int> &alpha, int width, int height, int box)
{
    const int span = 2 * box + 1;
    std::vector<int> out(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int j = std::max(0, x - box); j <= std::min(width - 1, x + box); ++j)
                sum += alpha[y * width + j];
            out[y * width + x] = sum / span;
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            int sum = 0;
            for (int j = std::max(0, y - box); j <= std::min(height - 1, y + box); ++j)
                sum += out[j * width + x];
            alpha[y * width + x] = sum / span;
        }
    }
}

// The bytes the allocator hands out now.
size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(DropShadow, EveryPixelIsTheBlurOfTheWholeShapeWhateverItsSize)
{
    struct Case {
        int width, height;
        qreal cornerRadius, radius, scale;
    };
    // Small shapes, long and tall ones, the popup's, and at twice the pixels.
    const Case cases[] = {
        {30, 30, 10, 12, 1},   {300, 40, 10, 12, 1}, {40, 300, 10, 12, 1}, {560, 400, 16, 40, 1},
        {560, 400, 16, 24, 1}, {120, 90, 8, 10, 2},  {7, 300, 3, 12, 1},   {300, 200, 12, 16, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " corner " << c.cornerRadius << " blur "
                                        << c.radius << " scale " << c.scale);
        const qreal margin = DropShadow::reach(c.radius);
        const QSizeF points(c.width + 2 * margin, c.height + 2 * margin);
        const QSize pixels = (points * c.scale).toSize();

        QImage painted(pixels, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            painter.scale(c.scale, c.scale);
            DropShadow::paint(painter, QRectF(margin, margin, c.width, c.height), c.cornerRadius, Qt::black, c.radius,
                              QPointF());
        }

        QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.scale, c.scale);
            painter.fillPath(Shapes::roundedRect(QRectF(margin, margin, c.width, c.height), c.cornerRadius), Qt::black);
        }
        std::vector<int> alpha(size_t(pixels.width()) * pixels.height());
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x)
                alpha[size_t(y) * pixels.width() + x] = qAlpha(shape.pixel(x, y));
        }
        const int box = std::max(1, int(std::lround(c.radius * c.scale / 3.0)));
        for (int i = 0; i < 3; ++i)
            plainBoxBlur(alpha, pixels.width(), pixels.height(), box);

        int wrong = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const int expected = alpha[size_t(y) * pixels.width() + x];
                if (std::abs(qAlpha(painted.pixel(x, y)) - expected) > 1 && wrong++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << qAlpha(painted.pixel(x, y)) << " instead of "
                                  << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The popup grows with its answer, a few points at a time: what its shadows keep is the same few
// corners whatever its height, not a picture the size of the window for every height it had.
TEST(DropShadow, AShapeThatGrowsKeepsNoPictureForEachSize)
{
    QImage window(640, 1200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&window);
    const auto paintAt = [&](int height) {
        for (const qreal radius : {40.0, 24.0})
            DropShadow::paint(painter, QRectF(60, 60, 520, height), 16, QColor(0, 0, 0, 80), radius, QPointF(0, 8));
    };
    paintAt(300);
    const size_t before = allocatedBytes();
    for (int height = 301; height < 365; ++height)
        paintAt(height);
    // One picture of the whole shadow at these sizes is more than a megabyte.
    EXPECT_LT(allocatedBytes() - std::min(before, allocatedBytes()), size_t(1) << 20);
}

} // namespace
