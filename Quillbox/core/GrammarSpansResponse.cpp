/*
 * Decodes a text and its list of error spans, in which only before and after may be missing.
 */
#include "Quillbox/core/GrammarSpansResponse.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

GrammarErrorSpan GrammarErrorSpan::fromJson(const JsonDecoder &decoder)
{
    GrammarErrorSpan span;
    span.type = decoder.required<QString>(QStringLiteral("type"));
    span.message = decoder.required<QString>(QStringLiteral("message"));
    span.original = decoder.required<QString>(QStringLiteral("original"));
    // Replaces the default 0, which lies below the first appearance, 1, and so cannot name a real
    // one.
    span.occurrence = decoder.required<qint64>(QStringLiteral("occurrence"));
    span.suggestion = decoder.required<QString>(QStringLiteral("suggestion"));
    // These two are read as optional and may stay empty; the fields above are required.
    span.before = decoder.optional<QString>(QStringLiteral("before"));
    span.after = decoder.optional<QString>(QStringLiteral("after"));
    return span;
}

GrammarSpansResponse GrammarSpansResponse::fromJson(const JsonDecoder &decoder)
{
    return {decoder.required<QString>(QStringLiteral("text")),
            decoder.required<QList<GrammarErrorSpan>>(QStringLiteral("errors"))};
}

} // namespace quillbox
