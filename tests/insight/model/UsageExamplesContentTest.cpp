/*
 * Checks through one table of cases what the usage examples show while an answer is streaming and
 * once a finished analysis exists. Text and meanings are chosen separately: each comes from the
 * finished analysis unless that has nothing to offer, and then from the stream.
 */
#include "Quillbox/insight/model/UsageExamplesContent.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Every meaning gets the same context, so a case differs only in its text and its list of
// meanings.
WordAnalysis analysis(const QString &text, const QStringList &meanings)
{
    WordAnalysis result;
    result.wordAnalysis = text;
    for (const QString &meaning : meanings)
        result.possibleMeanings.append(PossibleMeaning(meaning, QStringLiteral("context")));
    return result;
}

} // namespace

TEST(UsageExamplesContentTest, TheFinishedAnalysisWinsWhereItHasSomethingToSayElseTheStream)
{
    struct Case {
        const char *name;
        UsageExamplesContent content;
        QString analysis;
        QStringList meanings;
        bool placeholder;
    };
    // With "Analysis not available" and {"hi"}, the text falls back to the empty stream while "hi"
    // stays. Repeated meanings and their order are kept. The placeholder needs loading to be on
    // and nothing streamed yet, so even a single blank ends it.
    const Case cases[] = {
        {"loading, nothing yet", {std::nullopt, true, {}, {}, {}}, "", {}, true},
        {"loading, a translation first", {std::nullopt, true, {"Hallo"}, {}, {}}, "", {}, false},
        {"loading, analysis text first", {std::nullopt, true, {}, "A gree", {}}, "A gree", {}, false},
        {"loading, blanks count as text", {std::nullopt, true, {}, " ", {}}, " ", {}, false},
        {"not available falls back to the stream",
         {analysis("Analysis not available", {"hi"}), false, {}, "", {}},
         "",
         {"hi"},
         false},
        {"no meanings falls back to the streamed ones",
         {analysis("A greeting.", {}), false, {}, "A gree", {"hello", "hello"}},
         "A greeting.",
         {"hello", "hello"},
         false},
        {"finished meanings in stored order",
         {analysis("", {"b", "a", "b"}), false, {}, "streamed", {}},
         "streamed",
         {"b", "a", "b"},
         false},
        {"nothing at all", {std::nullopt, false, {}, {}, {}}, "", {}, false},
        {"Markdown stays literal", {analysis("**bold** _x_", {}), false, {}, {}, {}}, "**bold** _x_", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.content.displayedAnalysis(), c.analysis);
        EXPECT_EQ(c.content.displayedMeanings(), c.meanings);
        EXPECT_EQ(c.content.isShowingPlaceholder(), c.placeholder);
    }
}
