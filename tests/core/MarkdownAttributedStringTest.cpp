/*
 * Pins how inline Markdown turns into styled runs, which input is rejected, and that very large
 * input still renders. Block syntax such as headings and lists is expected to remain as text. The
 * small cases compare complete runs, built by the helpers below, while the large ones compare just
 * the plain text.
 */
#include "Quillbox/core/MarkdownAttributedString.h"

#include <gtest/gtest.h>

using namespace quillbox;
using StyledRun = AttributedString::Run;

namespace {

// The helpers fill Run by position: text, strong, emphasis, code, strikethrough. Reordering those
// fields would silently change what the expectations mean.
StyledRun plain(const QString &text)
{
    return StyledRun{text};
}
StyledRun strong(const QString &text)
{
    return StyledRun{text, true};
}
StyledRun emphasis(const QString &text)
{
    return StyledRun{text, false, true};
}
StyledRun code(const QString &text)
{
    return StyledRun{text, false, false, true};
}

} // namespace

TEST(MarkdownAttributedString, RendersInlineSyntaxAndKeepsWhitespace)
{
    struct Case {
        const char *name;
        QString input;
        QList<StyledRun> runs;
    };
    // Neighbouring text of equal style is expected as one run, so "*a *b* c*" gives a single "a b
    // c". Where constructs overlap, the pair that closes first wins: in "*a **b* c**" the single
    // asterisks match, leaving both double ones as text. In "[[a](b)](c)" the inner link is taken
    // and the outer brackets become literal, giving "[a](c)". A code span beats both, so the
    // bracket inside the backticks can't close the link.
    const Case cases[] = {
        {"two blanks and a line break stay", "a  b\nc", {plain("a  b\nc")}},
        {"double asterisks are strong", "say **hello** now", {plain("say "), strong("hello"), plain(" now")}},
        {"double underscores are strong", "__bold__", {strong("bold")}},
        {"single asterisk is emphasis", "*soft*", {emphasis("soft")}},
        {"triple asterisks are both", "***x***", {StyledRun{"x", true, true}}},
        {"strong inside emphasis", "*a **b** c*", {emphasis("a "), StyledRun{"b", true, true}, emphasis(" c")}},
        {"a leading number sign is no heading", "# Title", {plain("# Title")}},
        {"list markers stay text", "- one\n1. two", {plain("- one\n1. two")}},
        {"code spans keep their content", "use `**x**` here", {plain("use "), code("**x**"), plain(" here")}},
        {"strikethrough", "~~old~~ new", {StyledRun{"old", false, false, false, true}, plain(" new")}},
        {"links keep only their text", "see [the docs](https://example.com) now", {plain("see the docs now")}},
        {"autolinks are plain text", "<https://example.com>", {plain("https://example.com")}},
        {"backslash escapes", "\\*not em\\*", {plain("*not em*")}},
        {"unclosed delimiters stay literal", "**open and `tick", {plain("**open and `tick")}},
        {"blank after opener is no emphasis", "a * b * c", {plain("a * b * c")}},
        {"underscores inside words stay", "snake_case_name", {plain("snake_case_name")}},
        {"empty text", "", {}},
        {"emphasis nests in emphasis", "*a *b* c*", {emphasis("a b c")}},
        {"a link holds no link", "[[a](b)](c)", {plain("[a](c)")}},
        {"emphasis does not leave a link text", "*a [b* c](d)", {plain("*a b* c")}},
        {"delimiters between a pair stay text", "*a **b* c**", {emphasis("a **b"), plain(" c**")}},
        {"code spans bind before links", "[a `b](c)` d", {plain("[a "), code("b](c)"), plain(" d")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markdownAttributedString(c.input).runs(), c.runs);
    }
}

TEST(MarkdownAttributedString, RejectedInputGivesEmptyText)
{
    // 0xD800 is the first half of a surrogate pair and no second half follows, so the entire text
    // is rejected, including the valid letters around it. The complete pair further down is one
    // character and passes unchanged.
    const QString loneSurrogate = QStringLiteral("abc") + QChar(0xD800) + QStringLiteral("def");
    EXPECT_TRUE(markdownAttributedString(loneSurrogate).isEmpty());
    const QString pair = QStringLiteral("ok ") + QChar(0xD83D) + QChar(0xDE00);
    EXPECT_EQ(markdownAttributedString(pair).plainText(), pair);
}

// Gateway text of any shape renders: deep nesting and long runs of openers neither exhaust the
// stack nor make the parser rescan the text from every opener.
TEST(MarkdownAttributedString, RendersDeepNestingAndLongRunsOfOpeners)
{
    constexpr qsizetype levels = 50'000;
    // Rescanning the rest of the text from each of 100,000 openers would take about five billion
    // steps for single brackets, since half the text remains on average.
    constexpr qsizetype openers = 100'000;
    struct Case {
        const char *name;
        QString input;
        QString plainText;
    };
    // Each nested link adds five characters, so 50,000 levels make 250,000. Just the innermost
    // becomes a link and loses its syntax, hence levels - 1 in the expected text. The last case
    // nests strong and emphasis alternately, which makes it 100,000 styles deep.
    const Case cases[] = {
        {"250 KB of nested links", QString(u'[').repeated(levels) + u'x' + QStringLiteral("](u)").repeated(levels),
         QString(u'[').repeated(levels - 1) + u'x' + QStringLiteral("](u)").repeated(levels - 1)},
        {"unclosed link openers", QString(u'[').repeated(openers), QString(u'[').repeated(openers)},
        {"unclosed emphasis openers", QStringLiteral("*a ").repeated(openers), QStringLiteral("*a ").repeated(openers)},
        {"link texts without a destination", QStringLiteral("[a](").repeated(openers),
         QStringLiteral("[a](").repeated(openers)},
        {"unclosed autolinks", QStringLiteral("<a:").repeated(openers), QStringLiteral("<a:").repeated(openers)},
        {"nested strong and emphasis",
         QStringLiteral("**a *b ").repeated(levels) + QStringLiteral("c* d**").repeated(levels),
         QStringLiteral("a b ").repeated(levels) + QStringLiteral("c d").repeated(levels)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No time limit is checked: a parser that rescans shows up as a very long run, and one
        // that recurses too deeply as a crash.
        EXPECT_EQ(markdownAttributedString(c.input).plainText(), c.plainText);
    }
}
