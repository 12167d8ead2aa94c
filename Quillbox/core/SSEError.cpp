/*
 * Decodes an error's JSON; an absent "message" gives none, not a failure.
 */
#include "Quillbox/core/SSEError.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

SSEError SSEError::fromJson(const JsonDecoder &decoder)
{
    return {decoder.optional<QString>(QStringLiteral("message"))};
}

} // namespace quillbox
