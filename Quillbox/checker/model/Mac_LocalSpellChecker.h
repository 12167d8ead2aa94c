#pragma once

#include "Quillbox/checker/model/Mac_SentenceSegmenter.h"
#include "Quillbox/checker/model/ResolvedGrammarSpan.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThreadPool;

namespace quillbox {

class SpellingSpanCache;

// Flags misspelled words on the device. A word wrong in the main language is forgiven when it is
// right in another of the user's languages of the same script, and a word of another script gets
// its guess from a language of that script. Address-like tokens are skipped; a scan stops after
// 50 findings.
class Mac_LocalSpellChecker
{
public:
    enum class TextScript { latin, cyrillic, greek, hangul, arabic, hebrew, devanagari, gurmukhi, telugu, other };

    // Spelling spans of the text in field coordinates, in text order, as scanBySentence finds them.
    // The scan runs on the checker's own serial worker, which alone touches the cache; the caller
    // resumes on its thread with the result.
    static QCoro::Task<QList<ResolvedGrammarSpan>> spans(QString text, QList<Mac_SentenceSegmenter::Segment> segments,
                                                         std::optional<QString> language, QSet<QString> userLanguages,
                                                         std::shared_ptr<SpellingSpanCache> cache);
    // The scan of the whole text, on the calling thread.
    static QList<ResolvedGrammarSpan> scan(const QString &text, const std::optional<QString> &language,
                                           const QSet<QString> &userLanguages);
    // The same spans as scan, found piece by piece: the text is cut where a sentence starts after a
    // space, where no word and no token crosses, and the findings of a piece already scanned under
    // the same dictionaries come from the cache. A keystroke thus scans only the piece it changed.
    static QList<ResolvedGrammarSpan> scanBySentence(const QString &text,
                                                     const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                     const std::optional<QString> &language,
                                                     const QSet<QString> &userLanguages, SpellingSpanCache &cache);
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
    // The dictionaries a scan asks: the main language's and those of the user's other languages.
    struct Dictionaries {
        QString primary;
        TextScript primaryScript = TextScript::other;
        QList<std::pair<QString, TextScript>> others;
    };

    static QThreadPool *queue();
    // None when the language has no dictionary.
    static std::optional<Dictionaries> dictionaries(const std::optional<QString> &language,
                                                    const QSet<QString> &userLanguages);
    static QList<ResolvedGrammarSpan> scanWith(const QString &text, const Dictionaries &dictionaries);
    // Where the text may be cut into pieces scanned alone: sentence starts after a space, at a
    // letter, digit or punctuation mark, so that no word joins across.
    static QList<qsizetype> pieceStarts(const QString &text, const QList<Mac_SentenceSegmenter::Segment> &segments);
    static QStringList userSpellCheckerLanguages(const QSet<QString> &userLanguages, const QStringList &available);
};

} // namespace quillbox
