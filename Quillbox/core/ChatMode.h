#pragma once

#include <QString>

#include <optional>

namespace quillbox {

// The chat's mode; its JSON form is its name. It is only ever sent.
enum class ChatMode { General, HowWeUse };

// "general" or "howWeUse".
QString chatModeName(ChatMode mode);
// Exactly one of the two names; anything else (other letter case included) is no mode.
std::optional<ChatMode> chatModeFromName(const QString &name);

} // namespace quillbox
