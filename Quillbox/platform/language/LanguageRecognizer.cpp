#include "Quillbox/platform/language/LanguageRecognizer.h"

#include "Quillbox/platform/language/DetectedLanguages.h"
#include "Quillbox/platform/loader/ModuleEntryPoint.h"

#include <algorithm>

namespace quillbox {

namespace {

// CLD2 is C++ only, so it is reached through a module of ours, opened on the first detection.
constinit ModuleEntryPoint<decltype(quillbox_detect_languages)>
    detectLanguages("libquillbox-language-detection.so", "Language detection", "quillbox_detect_languages");

QString systemCode(const char *cld2Code)
{
    const QString code = QString::fromLatin1(cld2Code);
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
    auto *detect = detectLanguages.get();
    DetectedLanguages found;
    if (!detect || !detect(utf8.constData(), static_cast<int>(utf8.size()), &found))
        return result;
    const double weight = found.reliable ? 1.0 : 0.5;
    for (int i = 0; i < 3 && found.codes[i] && result.size() < maximum; ++i)
        result.append({systemCode(found.codes[i]), weight * found.percents[i] / 100.0});
    std::stable_sort(result.begin(), result.end(),
                     [](const auto &left, const auto &right) { return left.probability > right.probability; });
    return result;
}

} // namespace quillbox
