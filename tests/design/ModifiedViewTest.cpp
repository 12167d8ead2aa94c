#include "Quillbox/design/ModifiedView.h"
#include "Quillbox/design/Mac_GlassChipModifier.h"
#include "Quillbox/design/Mac_TranslatorSurfaceModifier.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace quillbox;

namespace {

// A palette whose window colour puts a widget in the dark or the light appearance.
QPalette paletteIn(ColorScheme scheme)
{
    QPalette palette;
    palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(30, 30, 32) : QColor(236, 236, 236));
    return palette;
}

// The view as repaints of its parts draw it, a strip at a time, as when the children over it change.
QImage paintedInParts(ModifiedView &view)
{
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int top = 0; top < view.height(); top += 30)
        view.render(&picture, QPoint(0, top), QRegion(0, top, view.width(), 30));
    return picture;
}

// The largest difference of any premultiplied channel of any pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
    return largest;
}

} // namespace

TEST(ModifiedView, ASurfacePaintedAgainAfterAChangeIsWhatAFreshOnePaints)
{
    // The view keeps its surface as repaints of its parts painted it last: once its size, appearance or
    // modifier has changed, they must paint what a view made anew in that state paints whole.
    const Mac_TranslatorSurfaceModifier surface(16);
    const Mac_GlassChipModifier chip(8);
    struct Case {
        const char *name;
        QSize size;
        ColorScheme scheme;
        const ViewModifier *modifier;
    };
    const Case cases[] = {
        {"grown", {300, 200}, ColorScheme::light, &surface},
        {"in the dark appearance", {300, 200}, ColorScheme::dark, &surface},
        {"shrunk", {260, 90}, ColorScheme::dark, &surface},
        {"with another modifier", {260, 90}, ColorScheme::dark, &chip},
        {"in the light appearance again", {260, 90}, ColorScheme::light, &chip},
    };
    ModifiedView kept(surface);
    kept.setPalette(paletteIn(ColorScheme::light));
    kept.resize(300, 120);
    paintedInParts(kept);
    const ViewModifier *keptModifier = &surface;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::exchange(keptModifier, c.modifier) != c.modifier)
            kept.setModifier(*c.modifier);
        kept.setPalette(paletteIn(c.scheme));
        kept.resize(c.size);
        ModifiedView fresh(*c.modifier);
        fresh.setPalette(paletteIn(c.scheme));
        fresh.resize(c.size);
        // A band drawn from its own origin may round its gradient a step or two away from the whole.
        EXPECT_LE(largestDifference(paintedInParts(kept), fresh.grab().toImage()), 2);
    }
}
