/*
 * Checks the text difference as a list of kept, removed and added runs. A table covers ordinary
 * inputs, including characters made of several code points, which are kept or replaced whole. The
 * second test crosses each limit in turn, where the result falls back to removing the old text and
 * adding the new one, and then shows that a long text just inside the limits is still compared
 * exactly.
 */
#include "Quillbox/checker/ui/Mac_TextDiff.h"

#include <gtest/gtest.h>

namespace quillbox {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the segment's
// namespace, outside the unnamed one. The kind is printed as its number.
void PrintTo(const Mac_TextDiff::Segment &segment, std::ostream *out)
{
    *out << "[" << int(segment.kind) << " " << segment.text.toStdString() << "]";
}

namespace {

using Kind = Mac_TextDiff::Kind;
using Segments = QList<Mac_TextDiff::Segment>;

TEST(TextDiff, GivesKeptRemovedAndAddedRunsInReadingOrder)
{
    const QString family
        = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D");
    struct Case {
        const char *name;
        QString oldText;
        QString newText;
        Segments segments;
    };
    // Where two spellings of a character count as equal, the kept run carries the old text's
    // spelling. An empty text yields no segment, so two empty texts give an empty list.
    const Case cases[] = {
        {"equal", "same", "same", {{Kind::unchanged, "same"}}},
        {"empty old", "", "new", {{Kind::added, "new"}}},
        {"empty new", "old", "", {{Kind::removed, "old"}}},
        {"both empty", "", "", {}},
        {"last letter replaced: removal first",
         "abc",
         "abd",
         {{Kind::unchanged, "ab"}, {Kind::removed, "c"}, {Kind::added, "d"}}},
        {"insertion before the kept letter",
         "ac",
         "abc",
         {{Kind::unchanged, "a"}, {Kind::added, "b"}, {Kind::unchanged, "c"}}},
        {"combining accent equals the precomposed letter",
         QString::fromUtf8("cafe\xCC\x81"),
         QString::fromUtf8("caf\xC3\xA9"),
         {{Kind::unchanged, QString::fromUtf8("cafe\xCC\x81")}}},
        {"marks of two classes in either order are one character",
         QString::fromUtf8("a\xCC\x96\xCC\x81"),
         QString::fromUtf8("a\xCC\x81\xCC\x96"),
         {{Kind::unchanged, QString::fromUtf8("a\xCC\x96\xCC\x81")}}},
        {"an emoji sequence is one character",
         "a" + family,
         "a" + thumbs,
         {{Kind::unchanged, "a"}, {Kind::removed, family}, {Kind::added, thumbs}}},
        {"a word swapped",
         "I has a cat",
         "I have a cat",
         {{Kind::unchanged, "I ha"}, {Kind::removed, "s"}, {Kind::added, "ve"}, {Kind::unchanged, " a cat"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_TextDiff::diff(c.oldText, c.newText), c.segments);
    }
}

TEST(TextDiff, ReplacesWholeTextsBeyondItsBounds)
{
    const QString longOld(Mac_TextDiff::maximumLength + 1, u'a');
    const QString longNew = longOld + u'b';
    // An exact difference would keep the whole old text and add one "b"; past the bound even this
    // common start is not kept.
    EXPECT_EQ(Mac_TextDiff::diff(longOld, longNew), (Segments{{Kind::removed, longOld}, {Kind::added, longNew}}));
    // The bound counts UTF-16 units: two characters, one of them a letter under that many marks.
    const QString marked = u'x' + (u'a' + QString(Mac_TextDiff::maximumLength, QChar(0x0301)));
    EXPECT_EQ(Mac_TextDiff::diff(marked, QStringLiteral("xb")),
              (Segments{{Kind::removed, marked}, {Kind::added, "xb"}}));

    // A character too long to order its marks canonically is compared as it stands.
    QString belowFirst = QStringLiteral("x");
    QString aboveFirst = QStringLiteral("x");
    // Each pass adds the same two marks in opposite orders, so shorter texts of this form would
    // compare equal, as in the table above. The loop stops just past the normalisation limit.
    while (belowFirst.size() <= Mac_TextDiff::maximumNormalizedLength) {
        belowFirst += QStringLiteral("\u0316\u0301");
        aboveFirst += QStringLiteral("\u0301\u0316");
    }
    EXPECT_EQ(Mac_TextDiff::diff(belowFirst, aboveFirst),
              (Segments{{Kind::removed, belowFirst}, {Kind::added, aboveFirst}}));

    // Within the length bound, but every character differs: more edits than allowed.
    const QString letters(Mac_TextDiff::maximumEdits, u'x');
    // Replacing n letters takes n removals and n additions, twice the allowed number here.
    const QString others(Mac_TextDiff::maximumEdits, u'y');
    EXPECT_EQ(Mac_TextDiff::diff(letters, others), (Segments{{Kind::removed, letters}, {Kind::added, others}}));

    // Long texts with a few edits still get their exact difference.
    const QString base(Mac_TextDiff::maximumLength - 1, u'z');
    const Segments small = Mac_TextDiff::diff(base, u'q' + base);
    EXPECT_EQ(small, (Segments{{Kind::added, "q"}, {Kind::unchanged, base}}));
}

} // namespace
} // namespace quillbox
