/*
 * Finds misspelled words with the installed dictionaries and attaches the first guess to each as
 * its correction. spans moves the work to a one-thread pool, where scanBySentence cuts the text
 * into pieces, takes the findings of each from the cache or from scanWith, and shifts them to
 * positions in the whole text. scanWith asks the main dictionary first and turns to the user's
 * other languages, chosen by script, only for words that it rejects. isMisspelled answers for a
 * single word by the same dictionaries, without the cache.
 */
#include "Quillbox/checker/model/Mac_LocalSpellChecker.h"

#include "Quillbox/checker/model/CheckerLog.h"
#include "Quillbox/checker/model/LooksLikeURL.h"
#include "Quillbox/checker/model/SpellingSpanCache.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/concurrency/FutureFinished.h"
#include "Quillbox/platform/concurrency/WorkerThread.h"
#include "Quillbox/platform/spelling/SpellChecker.h"

#include <QLocale>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quillbox {

namespace {

std::optional<QString> matchAvailable(const QString &code, const QStringList &available)
{
    if (available.contains(code))
        return code;
    // The underscore keeps a code from matching a longer one: "fi" takes "fi_FI" but not "fil_PH".
    // Among several regions the first in the list wins.
    const QString prefix = code + u'_';
    for (const QString &language : available) {
        if (language.startsWith(prefix))
            return language;
    }
    return std::nullopt;
}

void logMissingDictionaryOnce(const QString &code)
{
    // scan and isMisspelled look up dictionaries on the calling thread and spans does so on the
    // worker, so the set of logged codes needs the lock.
    static QMutex mutex;
    static QSet<QString> logged;
    QMutexLocker locker(&mutex);
    if (logged.contains(code))
        return;
    logged.insert(code);
    qCDebug(checkerLog) << "No spelling dictionary for" << code << "- its words are not checked on the device";
}

} // namespace

QThreadPool *Mac_LocalSpellChecker::queue()
{
    // One thread that never expires, so its dictionaries stay loaded between scans.
    static QThreadPool *pool = [] {
        QThreadPool *made = WorkerThread::create(QStringLiteral("com.quillbox.checker.localspell"));
        made->setExpiryTimeout(-1);
        made->setThreadPriority(QThread::HighPriority);
        return made;
    }();
    return pool;
}

QCoro::Task<QList<ResolvedGrammarSpan>> Mac_LocalSpellChecker::spans(QString text,
                                                                     QList<Mac_SentenceSegmenter::Segment> segments,
                                                                     std::optional<QString> language,
                                                                     QSet<QString> userLanguages,
                                                                     std::shared_ptr<SpellingSpanCache> cache)
{
    // The future is made and awaited apart, through a named awaiter that always suspends: GCC 12
    // destroys the temporaries of a co_await expression twice when it completes without suspending,
    // which freed the scanned text while it was still in use.
    QFuture<QList<ResolvedGrammarSpan>> future
        = QtConcurrent::run(queue(),
                            [text = std::move(text), segments = std::move(segments), language = std::move(language),
                             userLanguages = std::move(userLanguages), cache = std::move(cache)] {
                                // The cache is dereferenced without a test, so callers must pass
                                // one. The lambda shares its ownership, which keeps it alive until
                                // the scan ends even when the caller has let go of it.
                                return scanBySentence(text, segments, language, userLanguages, *cache);
                            });
    FutureFinished<QList<ResolvedGrammarSpan>> finished{future, {}};
    co_await finished;
    co_return future.result();
}

std::optional<QString> Mac_LocalSpellChecker::spellCheckerLanguage(const std::optional<QString> &code)
{
    // Without a code there is no language to look for, so this case is not logged as a missing
    // dictionary.
    if (!code || code->isEmpty())
        return std::nullopt;
    std::optional<QString> language = matchAvailable(*code, SpellChecker::availableLanguages());
    if (!language)
        logMissingDictionaryOnce(*code);
    return language;
}

QStringList Mac_LocalSpellChecker::userSpellCheckerLanguages(const QSet<QString> &userLanguages,
                                                             const QStringList &available)
{
    QStringList codes(userLanguages.begin(), userLanguages.end());
    // The order of a QSet is arbitrary. Sorting fixes which language scanWith takes its guesses
    // from and keeps the cache key of scanBySentence the same for the same set.
    codes.sort();
    QStringList languages;
    for (const QString &code : codes) {
        if (code.isEmpty())
            continue;
        const std::optional<QString> language = matchAvailable(code, available);
        // Two codes can lead to one dictionary, as "en" and "en_US" do when en_US is the first
        // English one listed; it is kept once.
        if (!language)
            logMissingDictionaryOnce(code);
        else if (!languages.contains(*language))
            languages.append(*language);
    }
    return languages;
}

// Works by block ranges, which also take in signs that are not letters, such as U+00D7 among the
// Latin ones; dominantScript filters those out beforehand. Scripts without a range, Han and kana
// for example, come out as other, and so do the combining accents from U+0300.
Mac_LocalSpellChecker::TextScript Mac_LocalSpellChecker::scalarScript(char32_t s)
{
    if ((s >= 0x41 && s <= 0x5A) || (s >= 0x61 && s <= 0x7A) || (s >= 0xC0 && s <= 0x24F)
        || (s >= 0x1E00 && s <= 0x1EFF))
        return TextScript::latin;
    if (s >= 0x400 && s <= 0x52F)
        return TextScript::cyrillic;
    if (s >= 0x370 && s <= 0x3FF)
        return TextScript::greek;
    if ((s >= 0x1100 && s <= 0x11FF) || (s >= 0xAC00 && s <= 0xD7AF))
        return TextScript::hangul;
    if ((s >= 0x600 && s <= 0x6FF) || (s >= 0x750 && s <= 0x77F))
        return TextScript::arabic;
    if (s >= 0x590 && s <= 0x5FF)
        return TextScript::hebrew;
    if (s >= 0x900 && s <= 0x97F)
        return TextScript::devanagari;
    if (s >= 0xA00 && s <= 0xA7F)
        return TextScript::gurmukhi;
    if (s >= 0xC00 && s <= 0xC7F)
        return TextScript::telugu;
    return TextScript::other;
}

Mac_LocalSpellChecker::TextScript Mac_LocalSpellChecker::dominantScript(const QString &word)
{
    // The enumerators serve as indexes, so other has to stay the last one for the array to have
    // room for all of them.
    int counts[int(TextScript::other) + 1] = {};
    bool anyLetter = false;
    for (const char32_t scalar : word.toUcs4()) {
        // The letters set: every letter and mark category.
        if (QChar::isLetter(scalar) || QChar::isMark(scalar)) {
            // A decomposed accented letter, "e" with U+0301, counts once as latin and once as
            // other; the tie goes to the lower index, so the word is still latin.
            ++counts[int(scalarScript(scalar))];
            anyLetter = true;
        }
    }
    if (!anyLetter)
        return TextScript::other;
    // On equal counts the listed script wins over other.
    return TextScript(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
}

Mac_LocalSpellChecker::TextScript Mac_LocalSpellChecker::languageScript(const QString &language)
{
    // QLocale fills in the likely script of a language, as the maximal identifier does.
    switch (QLocale(language).script()) {
    case QLocale::LatinScript:
        return TextScript::latin;
    case QLocale::CyrillicScript:
        return TextScript::cyrillic;
    case QLocale::GreekScript:
        return TextScript::greek;
    case QLocale::HangulScript:
    // The Korean script value stands for Hangul together with Han characters, so both values lead
    // to hangul.
    case QLocale::KoreanScript:
        return TextScript::hangul;
    case QLocale::ArabicScript:
        return TextScript::arabic;
    case QLocale::HebrewScript:
        return TextScript::hebrew;
    case QLocale::DevanagariScript:
        return TextScript::devanagari;
    case QLocale::GurmukhiScript:
        return TextScript::gurmukhi;
    case QLocale::TeluguScript:
        return TextScript::telugu;
    default:
        return TextScript::other;
    }
}

// A word is right in a language when the check from its start finds no error. With no languages
// the result is false, so callers treat the word as not forgiven.
bool Mac_LocalSpellChecker::isCorrectInAny(const QString &word, const QStringList &languages)
{
    return std::any_of(languages.begin(), languages.end(),
                       [&](const QString &language) { return !SpellChecker::checkSpelling(word, 0, language); });
}

QString Mac_LocalSpellChecker::surroundingToken(TextRange range, const QString &text)
{
    qsizetype start = qBound<qsizetype>(0, range.location, text.size());
    qsizetype end = qBound<qsizetype>(start, range.end(), text.size());
    while (start > 0 && !isWhiteSpaceOrLineBreak(text.at(start - 1).unicode()))
        --start;
    while (end < text.size() && !isWhiteSpaceOrLineBreak(text.at(end).unicode()))
        ++end;
    return text.mid(start, end - start);
}

std::optional<Mac_LocalSpellChecker::Dictionaries>
Mac_LocalSpellChecker::dictionaries(const std::optional<QString> &language, const QSet<QString> &userLanguages)
{
    const std::optional<QString> primary = spellCheckerLanguage(language);
    // The main language decides whether there is a scan at all: without its dictionary the other
    // languages are not asked either.
    if (!primary)
        return std::nullopt;
    Dictionaries found{*primary, languageScript(*primary), {}};
    for (const QString &other : userSpellCheckerLanguages(userLanguages, SpellChecker::availableLanguages())) {
        // The main dictionary can also be among the user's languages. It is left out here because
        // scanWith asks the others only about words the main one has already rejected.
        if (other != *primary)
            found.others.append({other, languageScript(other)});
    }
    return found;
}

QList<ResolvedGrammarSpan> Mac_LocalSpellChecker::scan(const QString &text, const std::optional<QString> &language,
                                                       const QSet<QString> &userLanguages)
{
    const std::optional<Dictionaries> asked = dictionaries(language, userLanguages);
    return asked ? scanWith(text, *asked) : QList<ResolvedGrammarSpan>();
}

QList<ResolvedGrammarSpan> Mac_LocalSpellChecker::scanWith(const QString &text, const Dictionaries &dictionaries)
{
    QList<ResolvedGrammarSpan> findings;
    const QString &primary = dictionaries.primary;
    qsizetype offset = 0;
    while (offset < text.size()) {
        const std::optional<TextRange> range = SpellChecker::checkSpelling(text, offset, primary);
        // An empty range would leave the offset where it is and the loop would not end.
        if (!range || range->length == 0)
            break;
        // The offset moves on before any of the tests below, so each continue resumes after this
        // word instead of finding it again.
        offset = range->end();
        if (looksLikeURL(surroundingToken(*range, text)))
            continue;
        const QString word = text.mid(range->location, range->length);
        const TextScript script = dominantScript(word);
        QStringList sameScript;
        if (script != TextScript::other) {
            for (const auto &[other, otherScript] : dictionaries.others) {
                if (otherScript == script)
                    sameScript.append(other);
            }
        }
        if (isCorrectInAny(word, sameScript))
            continue;
        // With English as the main language and Russian among the others, a misspelled Cyrillic
        // word gets its guesses from Russian, since the main script is latin. A misspelled Latin
        // word stays with the main dictionary even when other Latin languages are present.
        const QString guessLanguage
            = !sameScript.isEmpty() && dictionaries.primaryScript != script ? sameScript.first() : primary;
        const QStringList guesses = SpellChecker::guesses(text, *range, guessLanguage);
        // A finding carries its correction, so a word without a usable guess is not reported at
        // all.
        if (guesses.isEmpty() || guesses.first().isEmpty())
            continue;
        findings.append({*range, QStringLiteral("Spelling"), QString(), word, guesses.first()});
        if (findings.size() == maximumFindings)
            break;
    }
    return findings;
}

QList<qsizetype> Mac_LocalSpellChecker::pieceStarts(const QString &text,
                                                    const QList<Mac_SentenceSegmenter::Segment> &segments)
{
    // Starting with 0 puts any text before the first sentence into the first piece, and gives even
    // an empty text one piece.
    QList<qsizetype> starts{0};
    for (const Mac_SentenceSegmenter::Segment &segment : segments) {
        const qsizetype at = segment.range.location;
        // The order of these tests matters: a position above the last start is at least 1, and one
        // below the size is inside the text, so both reads by index stay in range. Starts
        // therefore rise strictly, and duplicate or out-of-order segments are passed over. In
        // "One. Two" a segment at 5 follows a space and gives the starts 0 and 5.
        if (at <= starts.last() || at >= text.size() || !isWhiteSpaceOrLineBreak(text.at(at - 1).unicode()))
            continue;
        const QChar unit = text.at(at);
        // A letter outside the basic plane takes two units, and half of it alone does not count as
        // a letter, so the pair is joined before the test.
        const bool pair = unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        const char32_t scalar = pair ? QChar::surrogateToUcs4(unit, text.at(at + 1)) : unit.unicode();
        // A mark or a format character after a space would join it in a word: no cut there.
        if (QChar::isLetterOrNumber(scalar) || QChar::isPunct(scalar))
            starts.append(at);
    }
    return starts;
}

QList<ResolvedGrammarSpan> Mac_LocalSpellChecker::scanBySentence(const QString &text,
                                                                 const QList<Mac_SentenceSegmenter::Segment> &segments,
                                                                 const std::optional<QString> &language,
                                                                 const QSet<QString> &userLanguages,
                                                                 SpellingSpanCache &cache)
{
    QList<ResolvedGrammarSpan> findings;
    const std::optional<Dictionaries> asked = dictionaries(language, userLanguages);
    if (!asked)
        return findings;
    // A piece's findings depend on its text and on the dictionaries asked, nothing else.
    QString state = asked->primary;
    for (const auto &other : asked->others) {
        // The separators keep different combinations apart: without them, language names and the
        // piece could run together into the same key. Any new input that changes the findings has
        // to go into this key as well, or the cache would return outdated ones.
        state += QChar(0x0002);
        state += other.first;
    }
    state += QChar(0x0001);
    const QList<qsizetype> starts = pieceStarts(text, segments);
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const qsizetype start = starts.at(i);
        // Each piece reaches up to the next start and the last one to the end of the text, so the
        // pieces cover everything and the space between two sentences belongs to the earlier one.
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : text.size();
        const QString piece = text.mid(start, end - start);
        const QString key = state + piece;
        std::optional<QList<ResolvedGrammarSpan>> spans = cache.lookup(key);
        if (!spans) {
            spans = scanWith(piece, *asked);
            // Stored before the loop below shifts the ranges, because cached positions have to be
            // relative to the piece: the same sentence may stand elsewhere in the next scan. An
            // empty list is stored too, as the result for a piece with nothing to report.
            cache.insert(*spans, key);
        }
        for (ResolvedGrammarSpan &span : *spans) {
            // A word at 2 in a piece that starts at 5 is reported at 7.
            span.range.location += start;
            findings.append(std::move(span));
            // scanWith limits each piece on its own, so the total over the pieces needs this
            // second check.
            if (findings.size() == maximumFindings)
                return findings;
        }
    }
    return findings;
}

bool Mac_LocalSpellChecker::isMisspelled(const QString &word, const std::optional<QString> &language,
                                         const QSet<QString> &userLanguages)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(word);
    // An empty word and a language without a dictionary both answer false: what cannot be checked
    // is not called misspelled.
    if (trimmed.isEmpty())
        return false;
    const std::optional<QString> primary = spellCheckerLanguage(language);
    if (!primary)
        return false;
    const TextScript script = dominantScript(trimmed);
    // The main language is asked whatever the script of the word; the others have to match it.
    QStringList candidates{*primary};
    for (const QString &other : userSpellCheckerLanguages(userLanguages, SpellChecker::availableLanguages())) {
        // Unlike in scanWith, other counts as a script here, so a word without a listed script is
        // also tried in the user's languages that come out as other.
        if (languageScript(other) == script && !candidates.contains(other))
            candidates.append(other);
    }
    return !isCorrectInAny(trimmed, candidates);
}

} // namespace quillbox
