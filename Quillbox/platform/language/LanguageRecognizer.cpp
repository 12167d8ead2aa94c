#include "Quillbox/platform/language/LanguageRecognizer.h"

#include <algorithm>
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace quillbox {

namespace {

QString systemCode(CLD2::Language language)
{
    const QString code = QString::fromLatin1(CLD2::LanguageCode(language));
    if (code == u"zh")
        return QStringLiteral("zh-Hans");
    if (code == u"iw")
        return QStringLiteral("he");
    if (code == u"jw")
        return QStringLiteral("jv");
    if (code == u"no")
        return QStringLiteral("nb");
    return code;
}

// CLD2 refuses a text holding a control character other than a tab or a line break, or a
// noncharacter, anywhere: such characters are read as spaces.
QString interchangeValid(const QString &text)
{
    QString valid = text;
    for (qsizetype i = 0; i < valid.size(); ++i) {
        const QChar unit = valid.at(i);
        const bool pair = unit.isHighSurrogate() && i + 1 < valid.size() && valid.at(i + 1).isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(unit, valid.at(i + 1)) : unit.unicode();
        const bool control = unit.category() == QChar::Other_Control && unit != u'\t' && unit != u'\n' && unit != u'\f'
            && unit != u'\r';
        if (control || QChar::isNonCharacter(point)) {
            valid[i] = u' ';
            if (pair)
                valid[i + 1] = u' ';
        }
        if (pair)
            ++i;
    }
    return valid;
}

} // namespace

QList<LanguageHypothesis> LanguageRecognizer::hypotheses(const QString &text, int maximum)
{
    QList<LanguageHypothesis> result;
    const QByteArray utf8 = interchangeValid(text).toUtf8();
    if (utf8.isEmpty() || maximum <= 0)
        return result;
    // A text CLD2 refuses all the same leaves these untouched.
    CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE};
    int percents[3] = {};
    double scores[3] = {};
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    const CLD2::CLDHints hints{nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    // Best effort: short texts get a guess, marked unreliable, instead of none.
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), static_cast<int>(utf8.size()), true, &hints,
                                            CLD2::kCLDFlagBestEffort, languages, percents, scores, nullptr, &textBytes,
                                            &reliable, &validPrefix);
    if (validPrefix < utf8.size())
        return result;
    const double weight = reliable ? 1.0 : 0.5;
    for (int i = 0; i < 3 && result.size() < maximum; ++i) {
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE || languages[i] == CLD2::TG_UNKNOWN_LANGUAGE || percents[i] <= 0)
            continue;
        result.append({systemCode(languages[i]), weight * percents[i] / 100.0});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &left, const auto &right) { return left.probability > right.probability; });
    return result;
}

} // namespace quillbox
