#pragma once

#include "Quillbox/platform/language/TextRange.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// The system's spell checker: the Hunspell dictionaries installed in $DICPATH (a colon-separated
// list, searched first) and /usr/share/hunspell, one per language identifier such as "en_US",
// "de_DE" or "fr". Words are found with the Unicode word rules; numbers are not words.
//
// Hunspell is not thread safe, so every thread gets its own instance per language, loaded on
// its first use there and kept for the thread's life. The calls never learn or ignore a word.
class SpellChecker
{
public:
    // The installed languages, looked up on every call. Sorted by identifier, except that a
    // language's usual form comes before its other regions ("en_US" before "en_AU", "en_GB").
    static QStringList availableLanguages();

    // The first misspelled word that starts at or after from; none when every word is correct
    // or no dictionary of that identifier is installed.
    static std::optional<TextRange> checkSpelling(const QString &text, qsizetype from, const QString &language);

    // Corrections for the word at range, best first; none without a dictionary.
    static QStringList guesses(const QString &text, TextRange range, const QString &language);
};

} // namespace quillbox
