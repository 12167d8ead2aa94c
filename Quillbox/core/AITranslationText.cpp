/*
 * Converts one image text to and from JSON, keeping an absent translation distinct from an empty
 * one: a translation that is set but empty is still written.
 */
#include "Quillbox/core/AITranslationText.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

QJsonObject AITranslationText::toJson() const
{
    QJsonObject json{{QStringLiteral("original"), original}};
    if (translated)
        json.insert(QStringLiteral("translated"), *translated);
    return json;
}

AITranslationText AITranslationText::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QString>(QStringLiteral("original")),
            decoder.optional<QString>(QStringLiteral("translated"))};
}

} // namespace quillbox
