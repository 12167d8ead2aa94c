/*
 * Converts an example to and from a JSON object, using the same two key names in both directions.
 */
#include "Quillbox/core/TranslationExample.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

// The id does not depend on the texts, so two examples with equal texts still get different ids.
TranslationExample::TranslationExample(QString original, QString translation)
    : id(QUuid::createUuid())
    , original(std::move(original))
    , translation(std::move(translation))
{
}

QJsonObject TranslationExample::toJson() const
{
    return {{QStringLiteral("original"), original}, {QStringLiteral("translation"), translation}};
}

TranslationExample TranslationExample::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QString>(QStringLiteral("original")),
            decoder.required<QString>(QStringLiteral("translation"))};
}

} // namespace quillbox
