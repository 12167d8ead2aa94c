/*
 * Runs mergeAlternatives over a table of inputs and compares the whole result, order included. Two
 * small builders turn plain strings into dictionary entries and an analysis, so a row reads as
 * texts in and texts out. Candidates, or the analysis examples when there are no candidates, come
 * ahead of the dictionary targets, and repeats are judged against everything kept before them as
 * well as the current text.
 */
#include "Quillbox/core/MergeAlternatives.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

MsftAlternative entry(const QStringList &displayTargets)
{
    MsftAlternative alternative;
    // The lower-cased form goes in first and the spelling as given second. Results such as "Mieze"
    // keep their capital, so the merge has to take the second.
    for (const QString &target : displayTargets)
        alternative.translations.append({target.toLower(), target, QStringLiteral("NOUN"), {}});
    return alternative;
}

WordAnalysis analysisWith(const QStringList &translations)
{
    WordAnalysis analysis;
    for (const QString &translation : translations)
        analysis.translationExamples.append(TranslationExample(QStringLiteral("cat"), translation));
    return analysis;
}

} // namespace

TEST(MergeAlternatives, KeepsFirstSeenTrimmedTextsWithoutRepeats)
{
    struct Case {
        const char *what;
        QString current;
        QStringList candidates;
        std::optional<WordAnalysis> analysis;
        QList<MsftAlternative> dictionary;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing", "Katze", {}, std::nullopt, {}, {}},
        {"current left out ignoring case and spaces", "Katze", {" katze\n", "Kater"}, std::nullopt, {}, {"Kater"}},
        {"case repeats keep the first, trimmed", "", {" Mieze ", "MIEZE", "mieze"}, std::nullopt, {}, {"Mieze"}},
        {"blank candidates skipped", "Katze", {"", " \t\n", "Kater"}, std::nullopt, {}, {"Kater"}},
        {"dictionary repeats of candidates skipped",
         "Katze",
         {"Kater"},
         std::nullopt,
         {entry({"kater", "Mieze"}), entry({"Katze", "Stubentiger"})},
         {"Kater", "Mieze", "Stubentiger"}},
        {"dictionary alone", "Katze", {}, std::nullopt, {entry({"Mieze", "Kater"})}, {"Mieze", "Kater"}},
        {"examples first without candidates",
         "Katze",
         {},
         analysisWith({"Kater", "Katze"}),
         {entry({"Mieze", "kater"})},
         {"Kater", "Mieze"}},
        {"candidates replace the examples", "", {"Mieze"}, analysisWith({"Kater"}), {}, {"Mieze"}},
        {"composed and decomposed spellings are one",
         "",
         {QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301")},
         std::nullopt,
         {},
         {QStringLiteral("caf\u00e9")}},
        {"blank current keeps everything", "  ", {"a", "b"}, std::nullopt, {}, {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Traced for "Katze" with candidate "Kater" and targets kater, Mieze, Katze, Stubentiger:
        // kater repeats the candidate and Katze the current text, which leaves Kater, Mieze,
        // Stubentiger.
        EXPECT_EQ(mergeAlternatives(c.current, c.candidates, c.analysis, c.dictionary), c.expected);
    }
}
