/*
 * Maps chat roles to their wire names and back, and compares messages by id and canonical content.
 * Equality and qHash must use the same fields and the same notion of equal text, or hashed
 * containers would miss equal messages.
 */
#include "Quillbox/core/ChatMessage.h"

#include "Quillbox/core/UnicodeText.h"

#include <QHashFunctions>

namespace quillbox {

QString ChatMessage::rawValue(RoleType role)
{
    switch (role) {
    case RoleType::Assistant:
        return QStringLiteral("assistant");
    case RoleType::User:
        return QStringLiteral("user");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ChatMessage::RoleType> ChatMessage::roleType(const QString &rawValue)
{
    // Reuses rawValue for the comparison; a new role must be added to this list too.
    for (const RoleType role : {RoleType::Assistant, RoleType::User}) {
        if (rawValue == ChatMessage::rawValue(role))
            return role;
    }
    return std::nullopt;
}

bool ChatMessage::operator==(const ChatMessage &other) const
{
    return id == other.id && canonicallyEqual(content, other.content);
}

size_t qHash(const ChatMessage &message, size_t seed)
{
    // Hash the composed form so that canonically equal contents hash alike.
    return qHashMulti(seed, message.id, canonicalForm(message.content));
}

} // namespace quillbox
