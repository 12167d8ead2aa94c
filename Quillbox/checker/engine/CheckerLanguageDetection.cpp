/*
 * Works out which language a text is in and whether a message needs translating. Identifiers from
 * the system and the input sources are first reduced to bare language codes, so that they can be
 * compared with the recognizer's. detectLanguage() weighs the recognizer's guesses against the
 * languages of the user's keyboards and preferences; without a usable guess it takes the
 * keyboard's language, then the preferred one, then English.
 */
#include "Quillbox/checker/engine/CheckerLanguageDetection.h"

#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/platform/language/LanguageRecognizer.h"
#include "Quillbox/platform/language/SystemLanguages.h"

#include <QLocale>

#include <algorithm>

namespace quillbox {

namespace {

// The list must not be empty, since the result of max_element is dereferenced; callers check that
// first. The reference points into the list, and the earlier of two equal guesses wins.
const LanguageHypothesis &mostLikely(const QList<LanguageHypothesis> &hypotheses)
{
    return *std::max_element(hypotheses.begin(), hypotheses.end(),
                             [](const auto &left, const auto &right) { return left.probability < right.probability; });
}

} // namespace

std::optional<QString> languageCodeOfIdentifier(const QString &identifier)
{
    if (identifier.isEmpty())
        return std::nullopt;
    // QLocale falls back to the C locale for a name it cannot parse, so C means no language here.
    // Script and region are dropped: "de_AT" gives "de".
    const QLocale::Language language = QLocale(identifier).language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return std::nullopt;
    const QString code = QLocale::languageToCode(language);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

QString englishLanguageName(const QString &code)
{
    // Only a bare code such as "pt" is found here; a longer identifier such as "pt_BR" is parsed
    // as a locale below.
    QLocale::Language language = QLocale::codeToLanguage(code);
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
        if (const std::optional<QString> code = inputSourceLanguageCode(*current))
            return *code;
    }
    return preferredLanguageCode();
}

std::optional<QString> inputSourceLanguageCode(const InputSource &source)
{
    if (source.languages.isEmpty())
        return std::nullopt;
    return languageCodeOfIdentifier(source.languages.first());
}

QString detectLanguage(const QString &text)
{
    const QString trimmed = trimmedWhiteSpaceAndLineBreaks(text);
    QSet<QString> allowed = keyboardLanguageCodes();
    // The preferred language is allowed even when no keyboard is enabled for it.
    allowed.insert(preferredLanguageCode());
    // Under three graphemes, as in "ok", the recognizer is not asked.
    if (graphemeCount(trimmed) < 3)
        return keyboardLanguageCode();
    const QList<LanguageHypothesis> hypotheses = LanguageRecognizer::hypotheses(trimmed, 5);
    if (hypotheses.isEmpty())
        return keyboardLanguageCode();
    const LanguageHypothesis &best = mostLikely(hypotheses);
    if (allowed.contains(best.language))
        return best.language;
    QList<LanguageHypothesis> kept;
    std::copy_if(hypotheses.begin(), hypotheses.end(), std::back_inserter(kept),
                 [&](const LanguageHypothesis &hypothesis) { return allowed.contains(hypothesis.language); });
    if (kept.isEmpty())
        return best.language;
    const LanguageHypothesis &bestAllowed = mostLikely(kept);
    // An allowed language wins if it trails the best guess by no more than 0.15: against a best of
    // 0.60, an allowed 0.50 is taken, while an allowed 0.30 is not.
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
    if (graphemeCount(trimmed) <= 11)
        return false;
    const QList<LanguageHypothesis> hypotheses = LanguageRecognizer::hypotheses(trimmed, 3);
    if (hypotheses.isEmpty())
        return false;
    const LanguageHypothesis &top = mostLikely(hypotheses);
    if (top.language == appLanguageCode)
        return false;
    // Stays 0 when the app's language is not among the guesses, which then counts as unlikely.
    double appProbability = 0;
    for (const LanguageHypothesis &hypothesis : hypotheses) {
        if (hypothesis.language == appLanguageCode)
            appProbability = hypothesis.probability;
    }
    // Both limits must hold: a top guess of 0.55 with the app's language at 0.30 needs localizing,
    // but with the app's language at 0.40 it does not.
    return top.probability >= 0.5 && appProbability < 0.35;
}

} // namespace quillbox
