/*
 * Builds a possible meaning and converts it to and from JSON; decoding goes through the
 * constructor, which is where the id is made.
 */
#include "Quillbox/core/PossibleMeaning.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

PossibleMeaning::PossibleMeaning(QString meaning, std::optional<QString> context)
    : id(QUuid::createUuid())
    , meaning(std::move(meaning))
    , context(std::move(context))
{
}

QJsonObject PossibleMeaning::toJson() const
{
    QJsonObject json{{QStringLiteral("meaning"), meaning}};
    if (context)
        json.insert(QStringLiteral("context"), *context);
    return json;
}

PossibleMeaning PossibleMeaning::fromJson(const JsonDecoder &decoder)
{
    // A missing "context" decodes to none, which matches what toJson() leaves out.
    return PossibleMeaning(decoder.required<QString>(QStringLiteral("meaning")),
                           decoder.optional<QString>(QStringLiteral("context")));
}

} // namespace quillbox
