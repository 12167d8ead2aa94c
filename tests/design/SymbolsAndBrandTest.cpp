/*
 * Tests the drawn parts of the design library by reading back pixels, paths, angles and widget
 * state. Symbols are rendered to images and judged by tint and amount of ink, the patch shape and
 * badge by their geometry, and the rotating dots by their angles at given times. The loader tests
 * show and hide real widgets and press a real button. The last test compares grabs of a focused
 * and an unfocused field along the frame.
 */
#include "Quillbox/design/ActivitySpinner.h"
#include "Quillbox/design/BXProgressView.h"
#include "Quillbox/design/BXSkeletonLine.h"
#include "Quillbox/design/BXTranslatingLoader.h"
#include "Quillbox/design/FocusRingFreeStyle.h"
#include "Quillbox/design/QuillboxPatchBadge.h"
#include "Quillbox/design/QuillboxPatchShape.h"
#include "Quillbox/design/RotatingCirclesProgressViewStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "Quillbox/design/SymbolIcon.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace quillbox;

namespace {

// Every symbol the views name.
const char *const viewSymbols[] = {
    "arrow.left.arrow.right",
    "arrow.right",
    "arrow.triangle.2.circlepath",
    "book",
    "bookmark",
    "bookmark.fill",
    "books.vertical",
    "briefcase",
    "bubble.left",
    "camera",
    "character.book.closed",
    "checklist",
    "checkmark",
    "checkmark.circle.fill",
    "checkmark.shield.fill",
    "chevron.down",
    "chevron.right",
    "clipboard",
    "doc.on.doc",
    "ellipsis",
    "exclamationmark.triangle.fill",
    "face.smiling",
    "gearshape",
    "icloud.slash.fill",
    "lifepreserver",
    "lock.shield.fill",
    "magnifyingglass",
    "minus",
    "minus.magnifyingglass",
    "number",
    "paperplane",
    "pencil",
    "pencil.line",
    "person.crop.circle",
    "plus",
    "plus.magnifyingglass",
    "rectangle.portrait.and.arrow.right",
    "shield.lefthalf.filled",
    "speaker.wave.2",
    "tag",
    "text.bubble",
    "trash",
    "wand.and.sparkles",
    "xmark",
    "xmark.circle.fill",
};

TEST(SymbolIcon, EveryViewSymbolPaintsInItsTintOnly)
{
    const QColor tint(200, 30, 90);
    for (const char *name : viewSymbols) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SymbolIcon::exists(QString::fromLatin1(name)));
        const QImage image = SymbolIcon::image(QString::fromLatin1(name), 24, tint, FontWeight::medium, 2.0);
        ASSERT_EQ(image.size(), QSize(48, 48));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Skips pixels less than half opaque: where colours are stored premultiplied, the
                // tint read back from a low alpha is coarse and could miss the tolerance of 3.
                if (pixel.alpha() < 128)
                    continue;
                ++inked;
                EXPECT_NEAR(pixel.red(), tint.red(), 3);
                EXPECT_NEAR(pixel.blue(), tint.blue(), 3);
            }
        }
        // An empty picture would pass the colour checks, so some ink is required as well.
        EXPECT_GT(inked, 40);
    }
}

TEST(SymbolIcon, AnUnknownNamePaintsNothing)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(SymbolIcon::paint(painter, QStringLiteral("no.such.symbol"), QRectF(0, 0, 20, 20), Qt::black));
    // xmark is a known symbol, but a name that walks to it through a parent folder does not count
    // as one.
    EXPECT_FALSE(SymbolIcon::exists(QStringLiteral("../icons/xmark")));
}

TEST(SymbolIcon, HeavierWeightsInkMore)
{
    // Adds up alpha instead of counting pixels, so partly covered edge pixels contribute in
    // proportion to their coverage.
    const auto ink = [](FontWeight weight) {
        const QImage image = SymbolIcon::image(QStringLiteral("xmark"), 20, Qt::black, weight);
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    EXPECT_LT(ink(FontWeight::regular), ink(FontWeight::semibold));
    EXPECT_LT(ink(FontWeight::semibold), ink(FontWeight::bold));
}

TEST(QuillboxPatchShape, RoundsOnlyTheRightCornersWithACappedRadius)
{
    // A radius of 30 cannot fit a height of 20, so it is capped. With a radius of 10 both arcs
    // centre on (30, 10): the point (39.7, 10) is 9.7 away and inside, while (39, 1) is about 12.7
    // away and outside.
    const QPainterPath path = QuillboxPatchShape(30).path(QRectF(0, 0, 40, 20));
    struct Case {
        const char *name;
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {"square top-left corner", {0.3, 0.3}, true},
        {"square bottom-left corner", {0.3, 19.7}, true},
        {"the bulge meets at the middle of the right edge", {39.7, 10}, true},
        {"rounded top-right corner", {39.0, 1.0}, false},
        {"rounded bottom-right corner", {39.0, 19.0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path.contains(c.point), c.inside);
    }
}

TEST(QuillboxPatchBadge, TypeAndWidthFollowTheHeight)
{
    EXPECT_DOUBLE_EQ(QuillboxPatchBadge::fontSize(14), 10.0);
    // The type size is not in plain proportion to the height: 14.4 is 0.48 of 30, but 0.48 of 14
    // would be 6.72, where 10.0 is expected.
    EXPECT_DOUBLE_EQ(QuillboxPatchBadge::fontSize(30), 14.4);
    EXPECT_GE(QuillboxPatchBadge::badgeSize(14).width(), 25.9);
    EXPECT_GE(QuillboxPatchBadge::badgeSize(14).height(), 14.0);
}

// The shorter way round between two angles in degrees, so that 359.995 and 0 are 0.005 apart
// instead of nearly a full turn.
double angularDistance(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(RotatingCircles, DotAnglesAreAPureFunctionOfTime)
{
    struct Case {
        double seconds;
        std::array<double, 4> degrees;
    };
    // The expected angles fit speeds of 1, 1.1, 1.2 and 1.3 times 360 / 1.3 degrees a second,
    // taken modulo 360. After 1 second the first dot is at 276.923 and the last has come full
    // circle; after 1.3 seconds they have turned 360, 396, 432 and 468 degrees, which leaves 0,
    // 36, 72 and 108.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {276.923, 304.615, 332.308, 0}},
        {1.3, {0, 36, 72, 108}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto angles = RotatingCirclesProgressViewStyle::angles(c.seconds);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_LT(angularDistance(angles[i], c.degrees[i]), 0.01) << i;
    }
    // The remainder keeps the dividend's sign.
    EXPECT_LT(RotatingCirclesProgressViewStyle::angles(-0.5)[0], 0.0);
}

TEST(Loaders, EndlessAnimationsRunOnlyWhileShown)
{
    QWidget window;
    auto *line = new BXSkeletonLine(0.6, &window);
    auto *spinner = new ActivitySpinner(Qt::blue, &window);
    auto *progress = new BXProgressView(&window);
    EXPECT_FALSE(line->isAnimating());
    window.show();
    // The test runs no event loop between show() and this check, so the animation has to start
    // within show() itself, and likewise stop within hide().
    EXPECT_TRUE(line->isAnimating());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_TRUE(progress->isAnimating());
    window.hide();
    EXPECT_FALSE(line->isAnimating());
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(progress->isAnimating());
}

TEST(Loaders, InlineDropsTheMainPaddingButTheSecondaryCardKeepsIts)
{
    struct Case {
        const char *name;
        bool isInline;
        int mainInset;
    };
    const Case cases[] = {{"carded", false, 16}, {"inline", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BXTranslatingLoader loader(QStringLiteral("Translating..."), std::nullopt, true, c.isInline, false);
        loader.resize(320, 260);
        loader.show();
        const auto lines = loader.findChildren<BXSkeletonLine *>();
        ASSERT_EQ(lines.size(), 6);
        const auto left = [&loader](QWidget *w) { return w->mapTo(&loader, QPoint(0, 0)).x(); };
        EXPECT_EQ(left(lines[0]), c.mainInset);
        EXPECT_EQ(left(lines[3]), 12);
        EXPECT_TRUE(loader.findChildren<StyledButton *>().isEmpty());
    }
    int cancels = 0;
    BXTranslatingLoader improving(QStringLiteral("Improving..."), QColor(201, 118, 232), false, true, true);
    QObject::connect(&improving, &BXTranslatingLoader::cancelRequested, [&cancels] { ++cancels; });
    const auto buttons = improving.findChildren<StyledButton *>();
    ASSERT_EQ(buttons.size(), 1);
    buttons.first()->click();
    EXPECT_EQ(cancels, 1);
}

TEST(FocusRingFreeStyle, AFocusedFieldLooksLikeAnUnfocusedOne)
{
    FocusRingFreeStyle::install();
    QWidget window;
    auto *focused = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    focused->setGeometry(0, 0, 120, 26);
    other->setGeometry(0, 40, 120, 26);
    window.show();
    QApplication::setActiveWindow(&window);
    focused->setFocus();
    // Two unfocused fields would look alike anyway, so the comparison means something only once
    // focus has really arrived.
    ASSERT_TRUE(focused->hasFocus());
    // Puts the caret at the left end, which is why the left column is left out of the comparison
    // below.
    focused->setCursorPosition(0);
    const QImage a = focused->grab().toImage(), b = other->grab().toImage();
    // The frame rows and columns, away from the caret.
    for (int x = 0; x < a.width(); ++x) {
        ASSERT_EQ(a.pixel(x, 0), b.pixel(x, 0)) << x;
        ASSERT_EQ(a.pixel(x, a.height() - 1), b.pixel(x, b.height() - 1)) << x;
    }
    for (int y = 0; y < a.height(); ++y)
        ASSERT_EQ(a.pixel(a.width() - 1, y), b.pixel(b.width() - 1, y)) << y;
}

} // namespace
