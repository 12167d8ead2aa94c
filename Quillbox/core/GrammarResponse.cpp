/*
 * Reads the rewritten text and its changes from JSON, every field required.
 */
#include "Quillbox/core/GrammarResponse.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

QString GrammarChange::id() const
{
    return type + QLatin1Char('-') + text;
}

GrammarChange GrammarChange::fromJson(const JsonDecoder &decoder)
{
    // The initialisers follow the member order; both are strings, so a swap would still compile.
    return {decoder.required<QString>(QStringLiteral("type")), decoder.required<QString>(QStringLiteral("text"))};
}

GrammarResponse GrammarResponse::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QString>(QStringLiteral("text")),
            decoder.required<QList<GrammarChange>>(QStringLiteral("changes"))};
}

} // namespace quillbox
