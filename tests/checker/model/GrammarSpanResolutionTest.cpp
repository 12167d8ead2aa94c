/*
 * Checks how a finding of the grammar answer, which names its place by words and an occurrence
 * number, becomes a range in the checked text. resolveGrammarSpan places one finding or gives
 * nothing; resolveGrammarSpans does this for a whole response. Ranges count UTF-16 units.
 */
#include "Quillbox/checker/model/GrammarSpanResolution.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

// Occurrences are counted from 1. The struct takes the occurrence between original and suggestion,
// so the arguments are not in the order of its fields.
GrammarErrorSpan finding(QString original, QString suggestion, qint64 occurrence = 1,
                         std::optional<QString> before = std::nullopt, std::optional<QString> after = std::nullopt)
{
    return {QStringLiteral("Grammar"), QStringLiteral("Why"), std::move(original), occurrence,
            std::move(suggestion),     std::move(before),     std::move(after)};
}

TEST(GrammarSpanResolution, PlacesFindingsOnWholeWordsWithTheirContext)
{
    struct Case {
        const char *name;
        QString text;
        GrammarErrorSpan error;
        std::optional<TextRange> range;
        QString original;
    };
    // U+1F600 is two UTF-16 units: every location after it counts both.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"in inside within is skipped", "within in", finding("in", "on"), TextRange{7, 2}, "in"},
        {"I has a cat widens to the left", "I has a cat", finding("has", "I have"), TextRange{0, 5}, "I has"},
        {"suggestion repeating the next word widens right", "a cat sat here", finding("cat", "dog sat"),
         TextRange{2, 7}, "cat sat"},
        {"second occurrence", "the cat and the dog", finding("the", "a", 2), TextRange{12, 3}, "the"},
        {"occurrence beyond the matches falls back to the first", "the cat and the dog", finding("the", "a", 5),
         TextRange{0, 3}, "the"},
        {"before picks the occurrence, ignoring case and punctuation", "the cat, the dog",
         finding("the", "a", 1, QStringLiteral("CAT")), TextRange{9, 3}, "the"},
        {"before and after on different occurrences: the first matching either", "x the y. z the w",
         finding("the", "a", 1, QStringLiteral("z"), QStringLiteral("y")), TextRange{2, 3}, "the"},
        {"leading punctuation may follow a letter", "cats, and dogs", finding(", and", " and"), TextRange{4, 5},
         ", and"},
        {"ranges count surrogate pairs", emoji + QStringLiteral(" teh cat"), finding("teh", "the"), TextRange{3, 3},
         "teh"},
        {"a surrogate half is no word unit", emoji + QStringLiteral("teh"), finding("teh", "the"), TextRange{2, 3},
         "teh"},
        {"the longest repeated text wins", "a cat sat sat here", finding("cat", "dog sat sat"), TextRange{2, 11},
         "cat sat sat"},
        {"the longest repeated start wins", "aab aab has", finding("has", "aab aab have"), TextRange{0, 11},
         "aab aab has"},
        {"neighbours across a run of punctuation: the first matching either", "Note ---- end.",
         finding("-", "=", 1, QStringLiteral("Note"), QStringLiteral("x")), TextRange{5, 1}, "-"},
        {"not a whole word anywhere", "within", finding("in", "on"), std::nullopt, ""},
        {"zero occurrence", "a cat", finding("cat", "dog", 0), std::nullopt, ""},
        {"empty original", "a cat", finding("", "dog"), std::nullopt, ""},
        {"original equals suggestion once trimmed", "a cat", finding("cat", " cat\n"), std::nullopt, ""},
        {"widened text already reads as the suggestion", "a big cat", finding("big", "a big"), std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ResolvedGrammarSpan> span = resolveGrammarSpan(c.error, c.text);
        // Ends the test on a mismatch, since the expected range is dereferenced below.
        ASSERT_EQ(span.has_value(), c.range.has_value());
        if (!span)
            continue;
        EXPECT_EQ(span->range, *c.range);
        EXPECT_EQ(span->original, c.original);
        // The suggestion passes through unchanged, also where the range and the original were
        // widened.
        EXPECT_EQ(span->suggestion, c.error.suggestion);
        EXPECT_EQ(span->type, c.error.type);
        EXPECT_EQ(span->message, c.error.message);
    }
}

TEST(GrammarSpanResolution, KeepsTheOrderOfTheAnswerAndDropsWhatCannotBePlaced)
{
    GrammarSpansResponse response;
    // "dog" is not in the text and falls away. "sat" at 6 stays ahead of "a" at 0, because the
    // spans are not sorted by position.
    response.errors = {finding("dog", "cat"), finding("sat", "sits"), finding("a", "the")};
    const QList<ResolvedGrammarSpan> spans = resolveGrammarSpans(response, QStringLiteral("a cat sat"));
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans.at(0).original, QStringLiteral("sat"));
    EXPECT_EQ(spans.at(1).range, (TextRange{0, 1}));
}

TEST(GrammarSpanResolution, IdentityIsRangeAndSuggestionWhileEqualityComparesEveryField)
{
    // The id joins location, length and suggestion, so two findings that would make the same
    // change share it whatever their messages say.
    const ResolvedGrammarSpan first{{12, 3}, "Grammar", "One reason", "teh", "the"};
    ResolvedGrammarSpan second = first;
    second.message = QStringLiteral("Another reason");
    EXPECT_EQ(first.id(), QStringLiteral("12-3-the"));
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
}

} // namespace
} // namespace quillbox
