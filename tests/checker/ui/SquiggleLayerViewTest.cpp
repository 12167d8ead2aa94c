/*
 * Checks the squiggle drawing at three levels: the points of a single wave, the pixels the view
 * paints with and without translucency, and the window that carries the view. The region computed
 * for a view ties them together, because the window uses it as its mask when there is no
 * compositor. Pixels are read from an off-screen image, so the view itself is never shown in the
 * drawing tests.
 */
#include "Quillbox/checker/ui/Mac_OverlayWindow.h"
#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Underline = Mac_SquiggleLayerView::Underline;

TEST(SquiggleLayerViewTest, TheWaveStepsAlongTheBottomEdge)
{
    struct Case {
        const char *name;
        QRectF rect;
        // The count is one move plus one point for each whole step from the left edge: width 10.5
        // gives offsets 0 to 10, so 1 + 11 = 12, and width 6 gives 1 + 7 = 8.
        int points;
    };
    const Case cases[] = {
        // A move, then a first line onto the starting point.
        {"zero width", {20, 10, 0, 12}, 2},
        {"fractional width", {20, 10, 10.5, 12}, 12},
        {"whole width", {20, 10, 6, 12}, 8},
    };
    // Even a zero-width finding shows: a dot.
    Mac_SquiggleLayerView view;
    view.resize(40, 40);
    view.setUnderlines({{{20, 10, 0, 12}, Qt::red}});
    const QRect dot = Mac_OverlayWindow::paintedRegion(view).boundingRect();
    EXPECT_FALSE(dot.isEmpty());
    // The wave runs along the rectangle's bottom, 10 + 12 = 22. One pixel of slack on each side
    // allows for where the dot's edge falls.
    EXPECT_TRUE(dot.adjusted(-1, -1, 1, 1).contains(QPoint(20, 22)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPolygonF wave = Mac_SquiggleLayerView::wave(c.rect);
        ASSERT_EQ(wave.size(), c.points);
        EXPECT_EQ(wave.front(), QPointF(20, 22));
        EXPECT_EQ(wave.at(1), QPointF(20, 22));
        EXPECT_LE(wave.back().x(), c.rect.right());
    }
    // Amplitude 1.5, period 6: a crest a quarter period in, back on the edge at half.
    const QPolygonF wave = Mac_SquiggleLayerView::wave({0, 0, 12, 10});
    // Index 0 is the move, so the point at offset x has index 1 + x. Offset 3 is half of the
    // period of 6 and offset 6 the whole of it; the sine is zero at both.
    EXPECT_NEAR(wave.at(1 + 3).y(), 10, 1e-9);
    EXPECT_NEAR(wave.at(1 + 6).y(), 10, 1e-9);
    // At offset 1 the sine is that of 60 degrees, so y = 10 − 1.299 = 8.701. The term is
    // subtracted because y grows downwards and the wave starts by rising.
    const qreal risen = 10 - 1.5 * std::sin(2 * M_PI * 1 / 6);
    EXPECT_NEAR(wave.at(1 + 1).y(), risen, 1e-9);
}

// Starts from a fully transparent image, so an alpha above zero can only come from the view's own
// painting.
QImage render(const Mac_SquiggleLayerView &view, bool translucent)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, translucent);
    return image;
}

bool allClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

TEST(SquiggleLayerViewTest, NothingToShowPaintsNothing)
{
    Mac_SquiggleLayerView view;
    view.resize(120, 60);
    EXPECT_TRUE(allClear(render(view, true)));
    EXPECT_TRUE(Mac_OverlayWindow::paintedRegion(view).isEmpty());
}

TEST(SquiggleLayerViewTest, TheHighlightLiesBeneathTheUnderlines)
{
    Mac_SquiggleLayerView view;
    view.resize(120, 60);
    view.setHighlight(QRectF(10, 10, 80, 20));
    view.setUnderlines({Underline{{10, 10, 80, 20}, Qt::red}});
    const QImage image = render(view, true);
    // On the edge where the wave starts: the underline's red, over the highlight.
    const QColor onWave = image.pixelColor(10, 30);
    EXPECT_GT(onWave.red(), 200);
    EXPECT_LT(onWave.blue(), 120);
    // Inside the highlight, away from the wave: the translucent blue.
    const QColor inside = image.pixelColor(50, 15);
    EXPECT_NEAR(inside.alphaF(), 0.22, 0.02);
    EXPECT_GT(inside.blue(), inside.red());
}

TEST(SquiggleLayerViewTest, WithoutTranslucencyOnlyTheWaveAndTheHighlightsOutlineArePainted)
{
    Mac_SquiggleLayerView view;
    view.resize(200, 80);
    view.setHighlight(QRectF(110, 20, 60, 20));
    view.setUnderlines({Underline{{10, 20, 60, 20}, Qt::red}});
    // The region and the image must agree: a mask smaller than the painting would cut it off, and
    // a larger one would show unpainted pixels.
    const QRegion painted = Mac_OverlayWindow::paintedRegion(view);
    const QImage image = render(view, false);
    struct Case {
        const char *name;
        QPoint at;
        bool painted;
    };
    // The trough lies 45 to 46 pixels along the wave: at offset 46, four into a period, y = 40 −
    // 1.5 · sin 240° = 41.3. The highlight's left edge is tested at 108, two pixels outside the
    // rectangle's 110, so its outline extends beyond the rectangle.
    const Case cases[] = {
        {"the wave's start", {10, 40}, true},
        {"a trough", {55, 41}, true},
        {"above the wave, in the text", {40, 30}, false},
        {"the highlight's left edge", {108, 30}, true},
        {"inside the highlight", {140, 30}, false},
        {"far away", {190, 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(painted.contains(c.at), c.painted);
        // What is painted is painted solid: no pixel the shape lets through is half see-through.
        EXPECT_EQ(image.pixelColor(c.at).alpha(), c.painted ? 255 : 0);
    }
}

TEST(OverlayWindowTest, ItNeverTakesInputOrFocusAndShapesItselfWithoutACompositor)
{
    Mac_OverlayWindow overlay;
    const Qt::WindowFlags flags = overlay.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_ShowWithoutActivating));

    overlay.setGeometry(0, 0, 300, 100);
    overlay.orderFront();
    EXPECT_EQ(overlay.contentView()->geometry(), QRect(0, 0, 300, 100));
    // The offscreen platform has no compositor: nothing shows before there is something to show.
    EXPECT_FALSE(overlay.contentView()->isTranslucent());
    // Qt treats an empty mask as no mask at all, so hiding everything takes a region that misses
    // the window, not an empty one.
    EXPECT_FALSE(overlay.mask().intersects(overlay.rect()));
    overlay.contentView()->setUnderlines({Underline{{10, 20, 60, 20}, Qt::red}});
    // Nothing is called between setting the underlines and this check, so the change of content
    // alone must reshape the window.
    EXPECT_EQ(overlay.mask(), Mac_OverlayWindow::paintedRegion(*overlay.contentView()));
    EXPECT_TRUE(overlay.mask().contains(QPoint(10, 40)));
    overlay.orderOut();
    EXPECT_FALSE(overlay.isVisible());
}

} // namespace
} // namespace quillbox
