#pragma once

#include "Quillbox/checker/engine/ResolvedGrammarSpan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QThreadPool;

namespace quillbox {

// Flags misspelled words on the device. A word wrong in the main language is forgiven when it is
// right in another of the user's languages of the same script, and a word of another script gets
// its guess from a language of that script. Address-like tokens are skipped; a scan stops after
// 50 findings.
class Mac_LocalSpellChecker
{
public:
    enum class TextScript { latin, cyrillic, greek, hangul, arabic, hebrew, devanagari, gurmukhi, telugu, other };

    // Spelling spans of the text in field coordinates, in text order. The scan runs on the
    // checker's own serial worker; the caller resumes on its thread with the result.
    static QCoro::Task<QList<ResolvedGrammarSpan>> spans(QString text, std::optional<QString> language,
                                                         QSet<QString> userLanguages);
    // The scan itself, on the calling thread.
    static QList<ResolvedGrammarSpan> scan(const QString &text, const std::optional<QString> &language,
                                           const QSet<QString> &userLanguages);
    // True when the word is misspelled in the language and in each user language of its script.
    static bool isMisspelled(const QString &word, const std::optional<QString> &language,
                             const QSet<QString> &userLanguages);

    // The installed dictionary for a language code: the code itself, else the first that starts
    // with the code and "_". A code without one is logged once.
    static std::optional<QString> spellCheckerLanguage(const std::optional<QString> &code);
    static TextScript scalarScript(char32_t scalar);
    static TextScript dominantScript(const QString &word);
    static TextScript languageScript(const QString &language);
    static bool isCorrectInAny(const QString &word, const QStringList &languages);
    // The run of non-space units around the range.
    static QString surroundingToken(TextRange range, const QString &text);

    static constexpr qsizetype maximumFindings = 50;

private:
    static QThreadPool *queue();
    static QStringList userSpellCheckerLanguages(const QSet<QString> &userLanguages, const QStringList &available);
};

} // namespace quillbox
