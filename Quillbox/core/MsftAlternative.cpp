/*
 * Converts a dictionary entry to and from a JSON object with the single key "translations", and
 * hashes it.
 */
#include "Quillbox/core/MsftAlternative.h"

#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/JsonEncoding.h"

#include <QHashFunctions>

namespace quillbox {

QJsonObject MsftAlternative::toJson() const
{
    return {{QStringLiteral("translations"), toJsonArray(translations)}};
}

MsftAlternative MsftAlternative::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QList<MsftAlternativeItem>>(QStringLiteral("translations"))};
}

size_t qHash(const MsftAlternative &alternative, size_t seed)
{
    // Draws on nothing but the list that operator== compares, so equal entries hash alike.
    return qHashMulti(seed, alternative.translations.size(),
                      qHashRange(alternative.translations.begin(), alternative.translations.end()));
}

} // namespace quillbox
