#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

TEST(AXGeometry, TheLineLimitIsInPointsAtEveryScale)
{
    struct Case {
        QRect devicePixels;
        qreal ratio;
        bool usable;
    };
    const Case cases[] = {
        {{0, 0, 40, 80}, 1, true},   {{0, 0, 40, 81}, 1, false}, {{0, 0, 40, 100}, 2, true}, {{0, 0, 40, 160}, 2, true},
        {{0, 0, 40, 161}, 2, false}, {{0, 0, 0, 20}, 2, false},  {{0, 0, 40, 0}, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.devicePixels.height() << " px at scale " << c.ratio);
        EXPECT_EQ(Mac_AXGeometry::isLineSized(c.devicePixels, c.ratio), c.usable);
    }
}

TEST(AXGeometry, TheTextStartStandInIsOnePointWideAndAtMost22PointsHigh)
{
    struct Case {
        int frameHeight;
        qreal ratio;
        QSize marker;
    };
    const Case cases[] = {
        {30, 1, {1, 22}},
        {18, 1, {1, 18}},
        {60, 2, {2, 44}},
        {30, 2, {2, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameHeight << " px at scale " << c.ratio);
        EXPECT_EQ(Mac_AXGeometry::startMarker({10, 20, 300, c.frameHeight}, c.ratio), QRect(QPoint(10, 20), c.marker));
    }
}

TEST(AXGeometry, ARangeAgreesWithItsCharactersOnlyWhenItSpansFromTheFirstToTheLast)
{
    // Characters 8 px wide on lines 20 px high; the first line starts at (100, 50).
    const auto character = [](int column, int line) { return QRect(100 + column * 8, 50 + line * 20, 8, 20); };
    struct Case {
        const char *what;
        QRect range;
        QRect first;
        QRect last;
        bool agrees;
    };
    const Case cases[] = {
        {"a word on the first line", {124, 50, 32, 20}, character(3, 0), character(6, 0), true},
        {"a word on the third line", {124, 90, 32, 20}, character(3, 2), character(6, 2), true},
        {"a pixel off at each end", {123, 51, 34, 18}, character(3, 0), character(6, 0), true},
        {"one character too long", {124, 50, 40, 20}, character(3, 0), character(6, 0), false},
        {"the third line's word on the first line", {124, 50, 32, 20}, character(3, 2), character(6, 2), false},
        {"both at once", {124, 50, 40, 20}, character(3, 2), character(6, 2), false},
        {"a range over two lines", {100, 50, 200, 40}, character(20, 0), character(2, 1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Mac_AXGeometry::agreesWithCharacters(c.range, c.first, c.last), c.agrees);
    }
}

// Text after a line break lies below the line before it; a view that puts every line at the first
// line's height says otherwise, and its rectangle is not used.
TEST(AXGeometry, TextAfterALineBreakIsBelowTheLineBeforeIt)
{
    const QRect lineBefore(100, 50, 8, 20);
    struct Case {
        const char *what;
        QRect later;
        bool below;
    };
    const Case cases[] = {
        {"the next line", {100, 70, 32, 20}, true},
        {"two lines down", {140, 90, 32, 20}, true},
        {"lines that overlap by a pixel", {100, 69, 32, 20}, true},
        {"the same line", {140, 50, 32, 20}, false},
        {"half a line down", {100, 60, 32, 20}, false},
        {"above it", {100, 30, 32, 20}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Mac_AXGeometry::isBelow(c.later, lineBefore), c.below);
    }
}

} // namespace
