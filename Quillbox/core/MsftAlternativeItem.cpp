/*
 * Converts one alternative, with its nested back-translations, to and from JSON, and hashes it
 * over the fields that equality compares.
 */
#include "Quillbox/core/MsftAlternativeItem.h"

#include "Quillbox/platform/network/JsonDecoder.h"
#include "Quillbox/platform/network/JsonEncoding.h"

#include <QHashFunctions>

namespace quillbox {

QJsonObject MsftAlternativeItem::toJson() const
{
    // These key names must stay the same as those in fromJson(), which requires all four.
    return {{QStringLiteral("normalizedTarget"), normalizedTarget},
            {QStringLiteral("displayTarget"), displayTarget},
            {QStringLiteral("posTag"), posTag},
            {QStringLiteral("backTranslations"), toJsonArray(backTranslations)}};
}

MsftAlternativeItem MsftAlternativeItem::fromJson(const JsonDecoder &decoder)
{
    // Filled by position, not by name: three strings stand in a row, so reordering the struct's
    // members without this list would mix them up silently.
    return {decoder.required<QString>(QStringLiteral("normalizedTarget")),
            decoder.required<QString>(QStringLiteral("displayTarget")),
            decoder.required<QString>(QStringLiteral("posTag")),
            decoder.required<QList<MsftAlternativeBackItem>>(QStringLiteral("backTranslations"))};
}

size_t qHash(const MsftAlternativeItem &item, size_t seed)
{
    // The list's length takes part, as it does in the list's own hash.
    return qHashMulti(seed, item.normalizedTarget, item.displayTarget, item.posTag, item.backTranslations.size(),
                      qHashRange(item.backTranslations.begin(), item.backTranslations.end()));
}

} // namespace quillbox
