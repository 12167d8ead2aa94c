/*
 * Checks that correctedText() applies all usable suggestions to one text by their original ranges,
 * and leaves out those that are empty, overlap each other or reach past the end.
 */
#include "Quillbox/checker/model/WholeFieldCorrection.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

ResolvedGrammarSpan span(qsizetype location, qsizetype length, const QString &suggestion)
{
    return {.range = {location, length}, .type = QStringLiteral("Spelling"), .suggestion = suggestion};
}

TEST(WholeFieldCorrection, EverySuggestionIsAppliedExceptAnOverlappingPair)
{
    // "has" covers 2 to 5 and "cta" 8 to 11, the end of the text.
    const QString text = QStringLiteral("I has a cta");
    struct Case {
        const char *name;
        QList<ResolvedGrammarSpan> spans;
        QString corrected;
    };
    // "have" is one unit longer than "has", yet the span at 8 still means the original position.
    // Ranges 0-2 and 2-5 only touch, so both apply; 0-5 and 2-5 overlap, so both are dropped.
    const Case cases[] = {
        {"two apart",
         {span(2, 3, QStringLiteral("have")), span(8, 3, QStringLiteral("cat"))},
         QStringLiteral("I have a cat")},
        {"an empty suggestion is left out",
         {span(2, 3, {}), span(8, 3, QStringLiteral("cat"))},
         QStringLiteral("I has a cat")},
        // Applied one after the other they would give "I havee a cat".
        {"an overlapping pair",
         {span(2, 3, QStringLiteral("have")), span(0, 5, QStringLiteral("I have")), span(8, 3, QStringLiteral("cat"))},
         QStringLiteral("I has a cat")},
        {"touching ranges both apply",
         {span(0, 2, QStringLiteral("We ")), span(2, 3, QStringLiteral("have"))},
         QStringLiteral("We have a cta")},
        {"a range beyond the text", {span(9, 5, QStringLiteral("x"))}, text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(correctedText(c.spans, text), c.corrected);
    }
}

} // namespace
