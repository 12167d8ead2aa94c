#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

// One turn of the explain chat. Equal, and hashed, by id and content only: the role takes no part.
struct ChatMessage {
    enum class RoleType { Assistant, User };

    // "assistant" and "user"; no other text is a role.
    static QString rawValue(RoleType role);
    static std::optional<RoleType> roleType(const QString &rawValue);

    QUuid id;
    RoleType role;
    QString content;

    bool operator==(const ChatMessage &other) const;
};

size_t qHash(const ChatMessage &message, size_t seed = 0);

} // namespace quillbox
