/*
 * Converts chat modes to names and back; the reverse lookup compares against chatModeName, so each
 * spelling is kept in one place.
 */
#include "Quillbox/core/ChatMode.h"

namespace quillbox {

QString chatModeName(ChatMode mode)
{
    switch (mode) {
    case ChatMode::General:
        return QStringLiteral("general");
    case ChatMode::HowWeUse:
        return QStringLiteral("howWeUse");
    }
    return {};
}

std::optional<ChatMode> chatModeFromName(const QString &name)
{
    // A mode missing from this list could be sent but not read back.
    for (const ChatMode mode : {ChatMode::General, ChatMode::HowWeUse}) {
        if (chatModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace quillbox
