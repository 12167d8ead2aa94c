#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"

#include <gtest/gtest.h>

using namespace quillbox;

void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "(" << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height() << ")";
}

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

// A text element laid out 8 px a character on lines 20 px high from (100, 50), breaking at each line
// break and, softly, after a number of columns. It answers ranges as a good view does (the box around
// the range's characters), as Qt's views do (with the character after the range, at the first line's
// height), or for single characters only; a flat view, as Qt's plain text views, lays every
// paragraph out from the first line's height, soft wraps and all.
class FakeText
{
public:
    enum class Ranges { Exact, FirstLineWithNextCharacter, CharactersOnly };

    FakeText(QString text, int columns, Ranges ranges, bool flat)
        : m_text(std::move(text))
        , m_ranges(ranges)
    {
        int column = 0;
        int line = 0;
        // The line the paragraph starts on.
        int paragraph = 0;
        for (const QChar character : std::as_const(m_text)) {
            if (character == u'\n') {
                // A line break has no width.
                m_glyphs.append(QRect(100 + column * 8, 50 + (line - (flat ? paragraph : 0)) * 20, 0, 20));
                ++line;
                paragraph = line;
                column = 0;
                continue;
            }
            if (column == columns) {
                ++line;
                column = 0;
            }
            m_glyphs.append(QRect(100 + column * 8, 50 + (line - (flat ? paragraph : 0)) * 20, 8, 20));
            ++column;
        }
    }

    const QString &text() const { return m_text; }

    // In a view that shows the first ten lines.
    Mac_AXGeometry::TextReader reader() const
    {
        return {.range = [this](TextRange range) { return rangeAnswer(range); },
                .character = [this](qsizetype at) -> std::optional<QRect> {
                    if (at < 0 || at >= m_glyphs.size())
                        return std::nullopt;
                    return m_glyphs.at(at);
                },
                .viewBottom = 50 + 10 * 20};
    }

private:
    std::optional<QRect> rangeAnswer(TextRange range) const
    {
        if (range.length == 0 || (m_ranges == Ranges::CharactersOnly && range.length > 1))
            return std::nullopt;
        const bool withNext = m_ranges == Ranges::FirstLineWithNextCharacter;
        QRect united;
        for (qsizetype at = range.location; at < qMin(range.end() + (withNext ? 1 : 0), m_glyphs.size()); ++at)
            united = united.isNull() ? m_glyphs.at(at) : united.united(m_glyphs.at(at));
        if (withNext)
            united = QRect(united.x(), m_glyphs.at(range.location).y(), united.width(), 20);
        return united;
    }

    QString m_text;
    Ranges m_ranges;
    QList<QRect> m_glyphs;
};

// A span that runs over a soft wrap or a line break has a rectangle on each line, from its first
// character on that line to its last, whatever the range's answer says; a span on one line has one.
// In a flat view the line after a break is not where it says and is left out.
TEST(AXGeometry, ASpanOverSeveralLinesHasARectangleUnderEachLinesCharacters)
{
    using Ranges = FakeText::Ranges;
    // Twenty columns: "The quick brown fox " | "jumps over the lazy " | "dog".
    const QString wrapped = QStringLiteral("The quick brown fox jumps over the lazy dog");
    const QString broken = QStringLiteral("The quick brown\nfox jumps");
    struct Case {
        const char *what;
        QString text;
        QString span;
        Ranges ranges;
        bool flat;
        QList<QRect> lines;
    };
    const Case cases[] = {
        {"a soft wrap, exact range answers",
         wrapped,
         "fox jumps",
         Ranges::Exact,
         false,
         {{228, 50, 32, 20}, {100, 70, 40, 20}}},
        {"a soft wrap, Qt's range answers",
         wrapped,
         "fox jumps",
         Ranges::FirstLineWithNextCharacter,
         false,
         {{228, 50, 32, 20}, {100, 70, 40, 20}}},
        {"a soft wrap, single characters answered alone",
         wrapped,
         "fox jumps",
         Ranges::CharactersOnly,
         false,
         {{228, 50, 32, 20}, {100, 70, 40, 20}}},
        {"three lines",
         wrapped,
         "fox jumps over the lazy dog",
         Ranges::Exact,
         false,
         {{228, 50, 32, 20}, {100, 70, 160, 20}, {100, 90, 24, 20}}},
        {"a line break, exact range answers",
         broken,
         "brown\nfox",
         Ranges::Exact,
         false,
         {{180, 50, 40, 20}, {100, 70, 24, 20}}},
        {"a line break, Qt's range answers",
         broken,
         "brown\nfox",
         Ranges::FirstLineWithNextCharacter,
         false,
         {{180, 50, 40, 20}, {100, 70, 24, 20}}},
        {"a line break in a flat view",
         broken,
         "brown\nfox",
         Ranges::FirstLineWithNextCharacter,
         true,
         {{180, 50, 40, 20}}},
        {"one line, exact range answers", wrapped, "quick", Ranges::Exact, false, {{132, 50, 40, 20}}},
        {"one line, Qt's range answers",
         wrapped,
         "quick",
         Ranges::FirstLineWithNextCharacter,
         false,
         {{132, 50, 40, 20}}},
        {"the word after a wrap", wrapped, "jumps", Ranges::FirstLineWithNextCharacter, false, {{100, 70, 40, 20}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakeText field(c.text, 20, c.ranges, c.flat);
        const TextRange range{c.text.indexOf(c.span), c.span.size()};
        ASSERT_GE(range.location, 0);
        EXPECT_EQ(Mac_AXGeometry::lineRects(range, field.text(), field.reader()), c.lines);
    }
}

// A view that lays every paragraph out from the first line's height has a later paragraph's range
// placed below the lines before it, soft wraps counted, where a right view puts it; not when its text
// runs on past its view, which it may be scrolled over by an amount it does not tell.
TEST(AXGeometry, APlainTextViewsLaterParagraphIsPlacedBelowTheLinesBeforeIt)
{
    using Ranges = FakeText::Ranges;
    // Twenty columns: the second paragraph wraps twice, so the third starts on the fifth line.
    const QString text
        = QStringLiteral("Teh first line\nthe second line runs on past twenty columns\n\nline four: a wrld");
    QString far;
    for (int line = 0; line < 6; ++line)
        far += QStringLiteral("line\n");
    far += QStringLiteral("a wrld\nand four\nlines more\nafter it\nhere");
    struct Case {
        const char *what;
        QString text;
        Ranges ranges;
        bool flat;
        QList<QRect> lines;
    };
    const Case cases[] = {
        {"a right view", text, Ranges::Exact, false, {{204, 150, 32, 20}}},
        {"a flat view, Qt's range answers", text, Ranges::FirstLineWithNextCharacter, true, {{204, 150, 32, 20}}},
        {"a flat view answering single characters", text, Ranges::CharactersOnly, true, {{204, 150, 32, 20}}},
        {"a right view longer than its view", far, Ranges::FirstLineWithNextCharacter, false, {{116, 170, 32, 20}}},
        {"a flat view longer than its view", far, Ranges::FirstLineWithNextCharacter, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakeText field(c.text, 20, c.ranges, c.flat);
        const TextRange range{c.text.indexOf(QStringLiteral("wrld")), 4};
        EXPECT_EQ(Mac_AXGeometry::lineRects(range, field.text(), field.reader()), c.lines);
    }
}

// Character by character, a long span costs one request to the application for each of its first 200
// characters and no more.
TEST(AXGeometry, TheCharacterWalkAsksAtMostTheFirst200Characters)
{
    const QString text(300, u'a');
    QList<qsizetype> asked;
    const QList<QRect> lines = Mac_AXGeometry::characterLines({0, 300}, text, [&](qsizetype at) {
        asked.append(at);
        return std::optional<QRect>(QRect(100 + int(at) * 8, 50, 8, 20));
    });
    ASSERT_EQ(asked.size(), 200);
    EXPECT_EQ(asked.last(), 199);
    EXPECT_EQ(lines, QList<QRect>{QRect(100, 50, 200 * 8, 20)});
}

} // namespace
