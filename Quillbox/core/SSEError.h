#pragma once

#include <QString>

#include <optional>

namespace quillbox {

class JsonDecoder;

// The data of an "error" event: the server's reason, when it gives one.
struct SSEError {
    std::optional<QString> message;

    static SSEError fromJson(const JsonDecoder &decoder);
    bool operator==(const SSEError &other) const = default;
};

} // namespace quillbox
