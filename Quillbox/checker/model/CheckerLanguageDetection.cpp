/*
 * Works out language codes for texts, keyboard layouts and the program itself, and decides whether
 * a message needs translating. Locale identifiers are reduced to bare codes by
 * languageCodeOfIdentifier(), so that layouts, preferences and recognizer results can be compared
 * as strings. detectLanguage() weighs the recognizer's guesses against the languages of the
 * keyboards and the first preferred one, and falls back to the current layout when the text tells
 * too little.
 */
#include "Quillbox/checker/model/CheckerLanguageDetection.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/language/LanguageRecognizer.h"
#include "Quillbox/platform/language/SystemLanguages.h"

#include <QLocale>

#include <algorithm>

namespace quillbox {

namespace {

// Texts up to this many UTF-16 units are read whole; a longer one through slices spread evenly
// over it, as many units in all, so that its languages keep their shares.
constexpr qsizetype detectionSampleLength = 16384;
// Must stay above 1, as the spacing of the slices divides by one less than this.
constexpr qsizetype detectionSlices = 16;
// How far a slice's ends move to the nearest space.
constexpr qsizetype sliceEndReach = 64;

// The slices joined by line breaks, each cut at spaces where it has any, never inside a pair.
QString detectionSample(const QString &text)
{
    if (text.size() <= detectionSampleLength)
        return text;
    const qsizetype sliceLength = detectionSampleLength / detectionSlices;
    QString sample;
    sample.reserve(detectionSampleLength + detectionSlices);
    for (qsizetype i = 0; i < detectionSlices; ++i) {
        // Spreads the starts so that the first slice begins at 0 and the last ends with the text.
        // For 100,000 units a slice has 1,024, the second starts at 98,976 / 15 = 6,598 and the
        // last at 98,976.
        qsizetype start = i * (text.size() - sliceLength) / (detectionSlices - 1);
        qsizetype end = start + sliceLength;
        // Moves the start past the first space within reach, so that the slice does not open with
        // half a word. Without a space there, as in scripts written without them, the cut stays
        // where it was.
        for (qsizetype at = start; at < std::min(start + sliceEndReach, end); ++at) {
            if (isWhiteSpaceOrLineBreak(text.at(at).unicode())) {
                start = at + 1;
                break;
            }
        }
        for (qsizetype at = end - 1; at >= std::max(end - sliceEndReach, start); --at) {
            if (isWhiteSpaceOrLineBreak(text.at(at).unicode())) {
                end = at;
                break;
            }
        }
        // Matters when no space was found and the cut fell inside a surrogate pair: the stray half
        // is dropped at either end.
        if (start < end && text.at(start).isLowSurrogate())
            ++start;
        if (start < end && text.at(end - 1).isHighSurrogate())
            --end;
        sample += QStringView(text).mid(start, end - start);
        sample += u'\n';
    }
    return sample;
}

// Whether the text has fewer than three user-perceived characters, reading a long one's start only:
// two boundaries inside a prefix are boundaries of the whole text.
bool hasFewerThanThreeGraphemes(const QString &text)
{
    constexpr qsizetype prefixLength = 64;
    // Three graphemes in the first 64 units settle it without reading on. Otherwise the whole text
    // is counted, since one letter with a hundred combining marks can fill the prefix alone.
    return graphemeCount(text.first(std::min(text.size(), prefixLength))) < 3 && graphemeCount(text) < 3;
}

const LanguageHypothesis &mostLikely(const QList<LanguageHypothesis> &hypotheses)
{
    // The list must not be empty, and it must outlive the reference returned. Among equal
    // probabilities the first wins.
    return *std::max_element(hypotheses.begin(), hypotheses.end(),
                             [](const auto &left, const auto &right) { return left.probability < right.probability; });
}

} // namespace

std::optional<QString> languageCodeOfIdentifier(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    const QLocale::Language language = QLocale(identifier).language();
    // QLocale falls back to the C locale for an identifier it does not know, so C means no
    // language here.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return std::nullopt;
    const QString code = QLocale::languageToCode(language);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

QString englishLanguageName(const QString &code)
{
    QLocale::Language language = QLocale::codeToLanguage(code);
    // A code that carries more than the language, such as "pt-BR", is not found by
    // codeToLanguage() and is read as a locale instead.
    if (language == QLocale::AnyLanguage && !code.isEmpty())
        language = QLocale(code).language();
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("English");
    QStringList words = QLocale::languageToString(language).split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word.at(0).toUpper();
    }
    return words.join(u' ');
}

QSet<QString> keyboardLanguageCodes()
{
    QSet<QString> codes;
    for (const InputSource &source : InputSources::shared().enabledInputSources()) {
        // Layouts that name no language are left out, and several layouts of one language give one
        // code.
        if (const std::optional<QString> code = inputSourceLanguageCode(source))
            codes.insert(*code);
    }
    return codes;
}

QString preferredLanguageCode()
{
    const QStringList preferred = SystemLanguages::preferredLanguages();
    if (preferred.isEmpty())
        return QStringLiteral("en");
    return languageCodeOfIdentifier(preferred.first()).value_or(QStringLiteral("en"));
}

QString keyboardLanguageCode()
{
    if (const std::optional<InputSource> current = InputSources::shared().currentInputSource()) {
        // A current layout without a language is treated like no layout at all.
        if (const std::optional<QString> code = inputSourceLanguageCode(*current))
            return *code;
    }
    return preferredLanguageCode();
}

std::optional<QString> inputSourceLanguageCode(const InputSource &source)
{
    if (source.languages.isEmpty())
        return std::nullopt;
    // Only the first language a layout lists counts.
    return languageCodeOfIdentifier(source.languages.first());
}

QString detectLanguage(const QString &text)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(text);
    QSet<QString> allowed = keyboardLanguageCodes();
    // Keeps the set from being empty, even when no layout names a language.
    allowed.insert(preferredLanguageCode());
    if (hasFewerThanThreeGraphemes(trimmed))
        return keyboardLanguageCode();
    const QList<LanguageHypothesis> hypotheses = LanguageRecognizer::hypotheses(detectionSample(trimmed), 5);
    if (hypotheses.isEmpty())
        return keyboardLanguageCode();
    const LanguageHypothesis &best = mostLikely(hypotheses);
    // The likeliest language is taken at once if the user plausibly writes it; the comparison
    // below is only for one outside the set.
    if (allowed.contains(best.language))
        return best.language;
    QList<LanguageHypothesis> kept;
    std::copy_if(hypotheses.begin(), hypotheses.end(), std::back_inserter(kept),
                 [&](const LanguageHypothesis &hypothesis) { return allowed.contains(hypothesis.language); });
    if (kept.isEmpty())
        return best.language;
    const LanguageHypothesis &bestAllowed = mostLikely(kept);
    // A plausible language wins if it trails by at most 0.15. With Dutch at 0.50 outside the set,
    // German at 0.38 inside it is chosen, but German at 0.30 is not.
    return bestAllowed.probability >= best.probability - 0.15 ? bestAllowed.language : best.language;
}

QString appLanguageCode()
{
    const QStringList localizations = SystemLanguages::preferredLocalizations();
    const QString first = localizations.isEmpty() ? QStringLiteral("en") : localizations.first();
    return languageCodeOfIdentifier(first).value_or(QStringLiteral("en"));
}

bool messageNeedsLocalization(const QString &message, const QString &appLanguageCode)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(message);
    // Messages of up to 11 graphemes are left as they are, being too short to judge reliably.
    if (graphemeCount(trimmed) <= 11)
        return false;
    const QList<LanguageHypothesis> hypotheses = LanguageRecognizer::hypotheses(trimmed, 3);
    if (hypotheses.isEmpty())
        return false;
    const LanguageHypothesis &top = mostLikely(hypotheses);
    if (top.language == appLanguageCode)
        return false;
    // Stays 0 when the program's language is not among the hypotheses, which then counts in favour
    // of translating.
    double appProbability = 0;
    for (const LanguageHypothesis &hypothesis : hypotheses) {
        if (hypothesis.language == appLanguageCode)
            appProbability = hypothesis.probability;
    }
    // Both limits must hold. Spanish at 0.60 with the program's English at 0.30 needs translating;
    // with English at 0.40 it does not.
    return top.probability >= 0.5 && appProbability < 0.35;
}

} // namespace quillbox
