#pragma once

#include <QList>
#include <QString>

namespace quillbox {

// One guess of the language of a text: its code (such as "en", "zh-Hans") and a likelihood
// between 0 and 1.
struct LanguageHypothesis {
    QString language;
    double probability = 0;

    bool operator==(const LanguageHypothesis &other) const = default;
};

// Guesses the language of a text with CLD2.
//
// CLD2 gives, for at most three languages, the share of the text's letters it attributes to each
// (in per cent) and whether it trusts the answer as a whole. A share becomes the probability
// directly (share / 100); an answer CLD2 calls unreliable (a text too short to tell) counts half,
// so that it never looks certain. Single-language texts thus score 0.9 to 0.98, a text written
// half in two languages about 0.5 each. CLD2's codes are given as the rest of the system names
// the languages: "zh" is "zh-Hans", "iw" "he", "jw" "jv", "no" "nb".
//
// CLD2 is loaded with the first guess, not with the program; where it cannot be (logged once), no
// text has a recognisable language.
class LanguageRecognizer
{
public:
    // The hypotheses, most likely first, at most maximum of them; none for a text without a
    // recognisable language.
    static QList<LanguageHypothesis> hypotheses(const QString &text, int maximum);
};

} // namespace quillbox
