/*
 * Pins down when two chat messages count as the same and which texts name a role.
 */
#include "Quillbox/core/ChatMessage.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quillbox;

TEST(ChatMessage, EqualityAndHashIgnoreTheRole)
{
    const QUuid id = QUuid::createUuid();
    // The two contents spell é differently, as one character and as e with a combining accent.
    // They still count as equal, and so do their hashes, as QSet requires of equal elements.
    const ChatMessage asked{id, ChatMessage::RoleType::User, QStringLiteral("caf\u00e9?")};
    const ChatMessage answered{id, ChatMessage::RoleType::Assistant, QStringLiteral("cafe\u0301?")};
    EXPECT_EQ(asked, answered);
    EXPECT_EQ(qHash(asked), qHash(answered));
    EXPECT_EQ(QSet<ChatMessage>({asked, answered}).size(), 1);

    EXPECT_NE(asked, (ChatMessage{QUuid::createUuid(), asked.role, asked.content}));
    // The identifier alone does not decide: with the same one, a capital letter makes the messages
    // differ.
    EXPECT_NE(asked, (ChatMessage{id, asked.role, QStringLiteral("Caf\u00e9?")}));
}

TEST(ChatMessage, RolesHaveTheirRawValuesOnly)
{
    EXPECT_EQ(ChatMessage::rawValue(ChatMessage::RoleType::Assistant), QStringLiteral("assistant"));
    EXPECT_EQ(ChatMessage::rawValue(ChatMessage::RoleType::User), QStringLiteral("user"));
    EXPECT_EQ(ChatMessage::roleType("assistant"), ChatMessage::RoleType::Assistant);
    EXPECT_EQ(ChatMessage::roleType("user"), ChatMessage::RoleType::User);
    // Matching is exact, so neither letter case nor a leading blank is forgiven.
    for (const char *other : {"system", "User", "", " user"})
        EXPECT_EQ(ChatMessage::roleType(QString::fromLatin1(other)), std::nullopt) << other;
}
