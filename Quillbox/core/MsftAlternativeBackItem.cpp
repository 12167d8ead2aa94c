/*
 * Converts a back-translation to and from a flat JSON object of two strings and two counts, and
 * hashes it.
 */
#include "Quillbox/core/MsftAlternativeBackItem.h"

#include "Quillbox/platform/network/JsonDecoder.h"

#include <QHashFunctions>

namespace quillbox {

QJsonObject MsftAlternativeBackItem::toJson() const
{
    return {{QStringLiteral("normalizedText"), normalizedText},
            {QStringLiteral("displayText"), displayText},
            {QStringLiteral("numExamples"), numExamples},
            {QStringLiteral("frequencyCount"), frequencyCount}};
}

MsftAlternativeBackItem MsftAlternativeBackItem::fromJson(const JsonDecoder &decoder)
{
    // The values fill the members in declaration order, so this order must follow the struct:
    // swapping the two strings or the two counts would still compile.
    return {decoder.required<QString>(QStringLiteral("normalizedText")),
            decoder.required<QString>(QStringLiteral("displayText")),
            decoder.required<qint64>(QStringLiteral("numExamples")),
            decoder.required<qint64>(QStringLiteral("frequencyCount"))};
}

size_t qHash(const MsftAlternativeBackItem &item, size_t seed)
{
    // The same four fields that operator== compares.
    return qHashMulti(seed, item.normalizedText, item.displayText, item.numExamples, item.frequencyCount);
}

} // namespace quillbox
