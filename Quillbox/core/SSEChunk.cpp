/*
 * Decodes a chunk's JSON; an absent "delta" gives none, not a failure.
 */
#include "Quillbox/core/SSEChunk.h"

#include "Quillbox/platform/network/JsonDecoder.h"

namespace quillbox {

SSEChunk SSEChunk::fromJson(const JsonDecoder &decoder)
{
    return {decoder.optional<QString>(QStringLiteral("delta"))};
}

} // namespace quillbox
