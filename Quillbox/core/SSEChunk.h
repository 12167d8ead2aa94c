#pragma once

#include <QString>

#include <optional>

namespace quillbox {

class JsonDecoder;

// The data of a "chunk" event: the next piece of the answer, when there is one.
struct SSEChunk {
    std::optional<QString> delta;

    static SSEChunk fromJson(const JsonDecoder &decoder);
    bool operator==(const SSEChunk &other) const = default;
};

} // namespace quillbox
