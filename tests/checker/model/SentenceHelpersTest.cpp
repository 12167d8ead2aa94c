/*
 * Checks the steps that let a text be handled sentence by sentence: splitting it, ordering the
 * pieces around the caret, looking up cached spans and telling when an edit has finished a word.
 * Positions are UTF-16 units throughout, as in QString. Segments join up without gaps, and a
 * cached span is relative to its own sentence, so it has to be moved by the sentence's location
 * before it fits the whole field.
 */
#include "Quillbox/checker/model/Mac_CheckCache.h"
#include "Quillbox/checker/model/Mac_CheckerEngine.h"
#include "Quillbox/checker/model/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/model/Mac_SentenceSpanCache.h"
#include "Quillbox/checker/model/TextCheck.h"
#include "Quillbox/checker/model/WordCompletion.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using Segment = Mac_SentenceSegmenter::Segment;

// Message and original stay empty, so two spans built here are equal when range and suggestion
// are.
ResolvedGrammarSpan span(qsizetype location, qsizetype length, QString suggestion = QStringLiteral("x"))
{
    return {{location, length}, QStringLiteral("Grammar"), QString(), QString(), std::move(suggestion)};
}

TEST(SentenceSegmenter, SplitsAtSentenceEndsInUtf16Units)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // thumbs up with a skin tone: 4 units
    struct Case {
        const char *name;
        QString text;
        QStringList sentences;
    };
    // White space belongs to the sentence before it. In the emoji case "Great " is 6 units, the
    // emoji 4 and ". " 2, so the next sentence starts at 12; counting characters would place it
    // too early.
    const Case cases[] = {
        {"empty", "", {}},
        {"one word", "Hello", {"Hello"}},
        {"two sentences keep their spaces", "It rains. We stay.", {"It rains. ", "We stay."}},
        {"abbreviations stay inside",
         "Mr. Smith met Mrs. Jones, e.g. at 5 p.m. today. They talked.",
         {"Mr. Smith met Mrs. Jones, e.g. at 5 p.m. today. ", "They talked."}},
        {"a closing quote belongs to its sentence, not the next",
         "He said \"Stop.\" Then he left.",
         {"He said \"Stop.\" ", "Then he left."}},
        {"question and exclamation", "Really? Yes! Fine.", {"Really? ", "Yes! ", "Fine."}},
        {"emoji count as two units each", "Great " + emoji + ". Next one.", {"Great " + emoji + ". ", "Next one."}},
        {"CJK full stops",
         QString::fromUtf8("今天下雨。我们在家。"),
         {QString::fromUtf8("今天下雨。"), QString::fromUtf8("我们在家。")}},
        {"line breaks end a sentence", "First line\nSecond line", {"First line\n", "Second line"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Segment> segments = Mac_SentenceSegmenter::segments(c.text);
        QStringList texts;
        qsizetype location = 0;
        for (const Segment &segment : segments) {
            texts.append(segment.text);
            // Each segment must start where the last one ended, so ranges neither overlap nor
            // leave text out between them.
            EXPECT_EQ(segment.range.location, location);
            EXPECT_EQ(segment.text, c.text.mid(segment.range.location, segment.range.length));
            location = segment.range.end();
        }
        EXPECT_EQ(texts, c.sentences);
    }
}

TEST(SentenceSegmenter, ATextOfOnlySpacesIsOneSegment)
{
    const QList<Segment> segments = Mac_SentenceSegmenter::segments(QStringLiteral("   "));
    ASSERT_EQ(segments.size(), 1);
    // Blank text is kept as a segment rather than dropped, unlike empty text, which gives none.
    EXPECT_EQ(segments.first(), (Segment{{0, 3}, QStringLiteral("   ")}));
}

TEST(SpanCaches, EvictTheLeastRecentlyUsedBeyondTheirCapacity)
{
    Mac_CheckCache cache;
    // The loop and the sizes below are written for exactly eight entries, so a different capacity
    // stops the test here.
    ASSERT_EQ(cache.capacity(), 8);
    for (int i = 0; i < 8; ++i)
        cache.insert({span(i, 1)}, QString::number(i));
    // Looking "0" up protects it: "1" is now the oldest.
    ASSERT_TRUE(cache.lookup(QStringLiteral("0")));
    // The ninth key pushes out one entry. Without the lookup above it would be "0"; now it is "1".
    cache.insert({span(8, 1)}, QStringLiteral("8"));
    EXPECT_TRUE(cache.lookup(QStringLiteral("0")));
    EXPECT_FALSE(cache.lookup(QStringLiteral("1")));
    EXPECT_EQ(cache.entries().size(), 8);

    // A second insert of a key replaces its spans and makes it the most recent.
    cache.insert({span(5, 2)}, QStringLiteral("3"));
    // The front of the entries is the most recently used one.
    EXPECT_EQ(cache.entries().front().text, QStringLiteral("3"));
    EXPECT_EQ(cache.lookup(QStringLiteral("3")), QList<ResolvedGrammarSpan>{span(5, 2)});
    EXPECT_EQ(cache.entries().size(), 8);
    // Keys are exact: no trimming, no case folding.
    EXPECT_FALSE(cache.lookup(QStringLiteral("3 ")));

    Mac_SentenceSpanCache sentences;
    EXPECT_EQ(sentences.capacity(), 16384);
}

TEST(SentenceHelpers, CompletedWordCountCountsWordsClosedByATerminator)
{
    struct Case {
        QString text;
        int count;
    };
    // A word counts once a terminator follows it, so an unfinished last word does not. A second
    // space closes nothing: "one  two" gives 1, for "one" alone. The opening quote has no word
    // before it, and the closing quote and the space after it together close only one.
    const Case cases[] = {
        {"", 0},
        {"a", 0},
        {"word", 0},
        {"word ", 1},
        {"one, two.", 2},
        {"one  two", 1},
        {QString::fromUtf8("你好，世界。"), 2},
        {"\"quoted\" ", 1},
        {QString::fromUtf8("tr\xC3\xA8s\xE2\x80\xA6"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WordCompletion::completedWordCount(c.text), c.count);
    }
}

// Read only around the change, the comparison still agrees with the counts of both whole texts.
TEST(SentenceHelpers, ClosesAWordAgreesWithTheWordCountsOfBothTexts)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char *name;
        QString before;
        QString after;
        bool closes;
    };
    // Closing means that the count rises. "one two " has 2 and "one t wo " has 3, so that edit
    // closes a word, while a full stop after "words" changes nothing because the space had already
    // closed it. The neighbouring emoji share their high surrogate, so a comparison by units finds
    // the first difference in the middle of a character.
    const Case cases[] = {
        {"a space after a word", "one two", "one two ", true},
        {"a letter", "one two", "one twos", false},
        {"a space inside a word splits it", "one two ", "one t wo ", true},
        {"a space after a space", "one ", "one  ", false},
        {"a deletion", "one two ", "one two", false},
        {"the same text", "one two.", "one two.", false},
        {"a full stop in the middle of a long text", "Long words here and there", "Long words. here and there", false},
        {"a comma typed before a space", "word and", "word, and", false},
        {"a terminator typed at the start", "word", " word", false},
        {"a terminator at the start closes nothing, after the first letter it does", "word", "w ord", true},
        {"a whole sentence pasted", "One. ", "One. Two three. ", true},
        {"a word replaced by more words", "one two three", "one a b c three", true},
        {"after an emoji", emoji + "a" + emoji, emoji + "a " + emoji, true},
        {"between emoji with the same high surrogate", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81"),
         QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x98\x81"), true},
        {"an emoji replaced by its neighbour", QString::fromUtf8("a\xF0\x9F\x98\x80 "),
         QString::fromUtf8("a\xF0\x9F\x98\x81 "), false},
        {"CJK punctuation", QString::fromUtf8("你好世界"), QString::fromUtf8("你好，世界"), true},
        {"from empty", "", "word ", true},
        {"to empty", "word ", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first check holds the table to the full counts and the second holds closesAWord() to
        // the table, so a wrong expectation cannot hide a disagreement between the two.
        EXPECT_EQ(WordCompletion::completedWordCount(c.before) < WordCompletion::completedWordCount(c.after), c.closes);
        EXPECT_EQ(WordCompletion::closesAWord(c.before, c.after), c.closes);
    }
}

TEST(SentenceHelpers, OffsetAndDedupeKeepOrder)
{
    const QList<ResolvedGrammarSpan> spans{span(4, 3, "a"), span(4, 5, "b"), span(1, 1, "c")};
    EXPECT_EQ(TextCheck::offsetSpans(spans, 0), spans);
    // The third span starts at 1, so an offset of 10 puts it at 11; its length stays the same.
    EXPECT_EQ(TextCheck::offsetSpans(spans, 10).at(2).range, (TextRange{11, 1}));
    // Negative offsets work too: 4 becomes 3.
    EXPECT_EQ(TextCheck::offsetSpans(spans, -1).at(0).range, (TextRange{3, 3}));
    const QList<ResolvedGrammarSpan> kept = TextCheck::dedupeSpans(spans);
    // Spans with the same start are duplicates even if their lengths differ: "b" at 4 gives way to
    // "a", which came first. The list keeps its input order and is not sorted by position.
    EXPECT_EQ(kept, (QList<ResolvedGrammarSpan>{span(4, 3, "a"), span(1, 1, "c")}));
}

TEST(SentenceHelpers, OrderByCaretStartsAtTheCaretsSentenceAndAlternates)
{
    // Five sentences of 10 units each: 0-10, 10-20, 20-30, 30-40, 40-50.
    QList<Segment> segments;
    for (int i = 0; i < 5; ++i)
        segments.append({{i * 10, 10}, QString::number(i + 1)});
    struct Case {
        const char *name;
        std::optional<qsizetype> caret;
        QString order;
    };
    // From the caret's sentence the order goes one after, one before, and so on: caret 25 gives 3,
    // 4, 2, 5, 1. When one side runs out, the rest of the other follows. A caret at 20, on the
    // border, belongs to the sentence that ends there, and one past the end belongs to the last.
    const Case cases[] = {
        {"inside the third", 25, "34251"},   {"after the end", 60, "54321"},
        {"inside the first", 3, "12345"},    {"at the end of the second", 20, "23145"},
        {"no caret", std::nullopt, "12345"}, {"inside the last", 45, "54321"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString order;
        for (const Segment &segment : TextCheck::orderByCaret(segments, c.caret))
            order += segment.text;
        EXPECT_EQ(order, c.order);
    }
}

TEST(SentenceHelpers, CachedSpansMoveHitsToFieldCoordinates)
{
    Mac_SentenceSpanCache cache;
    cache.insert({span(0, 3, "first")}, QStringLiteral("One. "));
    cache.insert({span(4, 2, "third")}, QStringLiteral("Three."));
    // "Two. " is not in the cache and simply adds nothing. The hit in "Three." moves from 4 to 14
    // because its sentence starts at 10.
    const QList<Segment> segments{{{0, 5}, "One. "}, {{5, 5}, "Two. "}, {{10, 6}, "Three."}};
    const QList<ResolvedGrammarSpan> spans = TextCheck::cachedSpans(segments, cache);
    EXPECT_EQ(spans, (QList<ResolvedGrammarSpan>{span(0, 3, "first"), span(14, 2, "third")}));
    // Both hits became recent, the later one most.
    EXPECT_EQ(cache.entries().front().text, QStringLiteral("Three."));
}

} // namespace
} // namespace quillbox
