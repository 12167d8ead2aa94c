// Which messages of a result go to be translated, and what the translations change.
#include "Quillbox/checker/model/MessageLocalization.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Only location and message vary. The fixed original and suggestion let a test see that
// translating touches the message alone.
ResolvedGrammarSpan spanWith(qsizetype location, const QString &message)
{
    return {.range = {location, 3},
            .type = QStringLiteral("Grammar"),
            .message = message,
            .original = QStringLiteral("was"),
            .suggestion = QStringLiteral("were")};
}

// No field of a span states its language, so markedMessages() has to tell it from the message
// text.
const QString french = QStringLiteral("Remplacez ce mot par un autre plus approprié.");
const QString english = QStringLiteral("Use the past tense here.");

TEST(MessageLocalization, MarksEveryMessageInAnotherLanguageInOrderAndSkipsEmptyOnes)
{
    const QList<ResolvedGrammarSpan> spans{spanWith(0, french), spanWith(4, english), spanWith(8, QString()),
                                           spanWith(12, french)};
    const MessageLocalization::Marked marked = MessageLocalization::markedMessages(spans, QStringLiteral("en"));
    // Indexes point into the input list, so the empty message at 2 leaves a gap. The repeated
    // message is listed twice, which keeps indexes and messages the same length.
    EXPECT_EQ(marked.indexes, (QList<qsizetype>{0, 3}));
    EXPECT_EQ(marked.messages, (QStringList{french, french}));
    // With French as the target, only the English message at 1 is foreign; the empty one is still
    // skipped.
    EXPECT_TRUE(MessageLocalization::markedMessages(spans, QStringLiteral("fr")).indexes == QList<qsizetype>{1});
}

TEST(MessageLocalization, TranslationsReplaceTheMarkedMessagesUnlessBlankOrUnchanged)
{
    const QList<ResolvedGrammarSpan> spans{spanWith(0, french), spanWith(4, english), spanWith(12, french)};
    // The lists run in parallel: the second translation belongs to indexes[1], the span at 2, and
    // the span at 1 is never replaced.
    const MessageLocalization::Marked marked{{0, 2}, {french, french}};
    struct Case {
        const char *name;
        QStringList translations;
        // No value means that no message changed, as when one translation equals its message and
        // the other is blank.
        std::optional<QStringList> messages;
    };
    const Case cases[] = {
        {"both translated",
         {english, QStringLiteral("Pick another word.")},
         QStringList{english, english, QStringLiteral("Pick another word.")}},
        {"a blank one keeps its message", {QStringLiteral("  \n"), english}, QStringList{french, english, english}},
        {"nothing changed", {french, QString()}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QList<ResolvedGrammarSpan>> result
            = MessageLocalization::translated(spans, marked, c.translations);
        // Stops on a mismatch, so c.messages is known to hold a value when it is dereferenced
        // below.
        ASSERT_EQ(result.has_value(), c.messages.has_value());
        if (!result)
            continue;
        QStringList messages;
        for (const ResolvedGrammarSpan &span : *result) {
            messages.append(span.message);
            EXPECT_EQ(span.original, QStringLiteral("was"));
        }
        EXPECT_EQ(messages, *c.messages);
    }
}

} // namespace
