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

} // namespace

QList<LanguageHypothesis> LanguageRecognizer::hypotheses(const QString &text, int maximum)
{
    QList<LanguageHypothesis> result;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || maximum <= 0)
        return result;
    CLD2::Language languages[3];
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
