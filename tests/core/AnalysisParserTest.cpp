/*
 * Checks how an analysis text is cut at its section markers into translations, a prose analysis
 * and meanings, and how those parts become a word analysis. Tables feed whole texts, then a text
 * that grows piece by piece as a stream would deliver it, and finally texts with some sections
 * empty. The parser is called with the full text each time, so the tests need no set-up or order
 * between them.
 */
#include "Quillbox/core/AnalysisParser.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

using Response = AIGatewayWordAnalysisClient::Response;

// The analysis is compared as a standard string so that a mismatch prints as readable text.
void expectResponse(const Response &actual, const Response &expected)
{
    EXPECT_EQ(actual.translations, expected.translations);
    EXPECT_EQ(actual.analysis.toStdString(), expected.analysis.toStdString());
    EXPECT_EQ(actual.meanings, expected.meanings);
}

} // namespace

TEST(AnalysisParser, SplitsWholeTextsIntoSections)
{
    struct Case {
        const char *what;
        QString text;
        Response expected;
    };
    // The sections take different line forms. In the first a line needs a bullet: "-- word" gives
    // "word", "*bold*" keeps its last star, and "- * -" leaves nothing. In the third it needs
    // digits and a dot, with no blank required after it, so "1.5 cups" gives "5 cups" while "1)
    // paren" and a bare "4." are dropped. Digits of other scripts count as well. Lines that don't
    // fit are skipped without an error, and a fourth section is ignored.
    const Case cases[] = {
        {"empty text", "", {}},
        {"marker only", "<<<SECTION>>>", {}},
        {"every section empty", "<<<SECTION>>> \n<<<SECTION>>>\n\n", {}},
        {"all three sections",
         "• cat\n- kitty\n<<<SECTION>>>\n  A small feline.\nUsed warmly. \n<<<SECTION>>>\n1. animal\n2. pet",
         {{"cat", "kitty"}, "A small feline.\nUsed warmly.", {"animal", "pet"}}},
        {"no marker, bulleted lines", "* cat\n- kitty", {{"cat", "kitty"}, "", {}}},
        {"translations missing", "<<<SECTION>>>Only analysis", {{}, "Only analysis", {}}},
        {"analysis missing", "- cat<<<SECTION>>><<<SECTION>>>1. animal", {{"cat"}, "", {"animal"}}},
        {"meanings missing", "- cat<<<SECTION>>>text", {{"cat"}, "text", {}}},
        {"meanings empty", "- cat<<<SECTION>>>text<<<SECTION>>>", {{"cat"}, "text", {}}},
        {"fourth section ignored", "- a<<<SECTION>>>b<<<SECTION>>>1. c<<<SECTION>>>1. d\n- e", {{"a"}, "b", {"c"}}},
        {"repeated marker runs", "<<<SECTION>>><<<SECTION>>><<<SECTION>>>1. late", {}},
        {"marker is case-sensitive", "- a <<<section>>> b", {{"a <<<section>>> b"}, "", {}}},
        {"analysis trimmed of every break and space class",
         QStringLiteral("<<<SECTION>>>\u00a0\u2028\u0085\tword\u3000\u2029\r\n"),
         {{}, "word", {}}},
        {"first-section line forms",
         "-- word\n•   spaced\n- * -\n*bold*\n\u2013 en dash\n1. numbered\nplain\n\t- tabbed\n-\t\u00a0wide\n",
         {{"word", "spaced", "bold*", "tabbed", "wide"}, "", {}}},
        {"CR LF lines", "- one\r\n- two\r\n", {{"one", "two"}, "", {}}},
        {"third-section line forms",
         QStringLiteral("<<<SECTION>>><<<SECTION>>>   3.   spaced\n1) paren\n4.\n1.5 cups\n- bullet\n"
                        "\u0661. arabic\n\U0001D7D9. double-struck\nx1. no\n12.twelve\n. none"),
         {{}, "", {"spaced", "5 cups", "arabic", "double-struck", "twelve"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectResponse(parseAnalysisSections(c.text), c.expected);
    }
}

TEST(AnalysisParser, ParsesATextStillArriving)
{
    // Each step is the parse of all pieces so far; markers arrive split across pieces.
    struct Step {
        const char *piece;
        Response expected;
    };
    // A half-arrived marker behaves differently by section. Among the translations "<<<SEC" is a
    // line without a bullet and vanishes, but in the prose "<<<SECT" shows until the rest of the
    // marker comes. In the same way "2" is no meaning until ". pet" completes it.
    const Step steps[] = {
        {"- cat\n- ki", {{"cat", "ki"}, "", {}}},
        {"tty\n<<<SEC", {{"cat", "kitty"}, "", {}}},
        {"TION>>>A fel", {{"cat", "kitty"}, "A fel", {}}},
        {"ine.<<<SECT", {{"cat", "kitty"}, "A feline.<<<SECT", {}}},
        {"ION>>>", {{"cat", "kitty"}, "A feline.", {}}},
        {"1. animal\n2", {{"cat", "kitty"}, "A feline.", {"animal"}}},
        {". pet", {{"cat", "kitty"}, "A feline.", {"animal", "pet"}}},
        {"\n<<<", {{"cat", "kitty"}, "A feline.", {"animal", "pet"}}},
        {"SECTION>>>1. ignored", {{"cat", "kitty"}, "A feline.", {"animal", "pet"}}},
    };
    QString text;
    for (const Step &step : steps) {
        // The text only grows, and each step parses it again from the start, so no state has to
        // survive between pieces.
        text += QString::fromUtf8(step.piece);
        SCOPED_TRACE(text.toStdString());
        expectResponse(parseAnalysisSections(text), step.expected);
    }
}

TEST(AnalysisParser, MakesAWordAnalysisWhenThereIsContent)
{
    struct Case {
        const char *what;
        QString text;
        bool hasResult;
        QString analysis;
        QStringList translations;
        QStringList meanings;
    };
    // One filled section is enough for a result. If the prose is missing, a fixed text takes its
    // place, and if all three are empty, as with lines that carry no marker, there is no result at
    // all.
    const Case cases[] = {
        {"empty", "", false, {}, {}, {}},
        {"marker only", "<<<SECTION>>>", false, {}, {}, {}},
        {"only unmarked lines", "cat\n1. animal", false, {}, {}, {}},
        {"translations only", "- Katze\n- Kater", true, "Analysis not available", {"Katze", "Kater"}, {}},
        {"meanings only", "<<<SECTION>>><<<SECTION>>>1. animal", true, "Analysis not available", {}, {"animal"}},
        {"analysis only", "\n<<<SECTION>>>\nA feline.\n", true, "A feline.", {}, {}},
        {"all", "- Katze<<<SECTION>>>A feline.<<<SECTION>>>1. animal", true, "A feline.", {"Katze"}, {"animal"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<WordAnalysis> analysis = makeWordAnalysis(c.text, "cat");
        // Stops the test on a mismatch, so the skip below is reached only by cases that expect no
        // result.
        ASSERT_EQ(analysis.has_value(), c.hasResult);
        if (!analysis)
            continue;
        EXPECT_EQ(analysis->wordAnalysis, c.analysis);
        QStringList translations;
        for (const TranslationExample &example : analysis->translationExamples) {
            // The looked-up word is not part of the text. It is passed in and repeated as the
            // original of every translation.
            EXPECT_EQ(example.original, QStringLiteral("cat"));
            translations << example.translation;
        }
        EXPECT_EQ(translations, c.translations);
        QStringList meanings;
        for (const PossibleMeaning &meaning : analysis->possibleMeanings) {
            EXPECT_FALSE(meaning.context);
            meanings << meaning.meaning;
        }
        EXPECT_EQ(meanings, c.meanings);
    }
}
