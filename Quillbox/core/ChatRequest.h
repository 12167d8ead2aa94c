#pragma once

#include "Quillbox/core/ChatMode.h"

#include <QList>
#include <QString>

namespace quillbox {

class JsonEncoder;

// The body of "/v1/chat".
struct ChatRequest {
    // One turn: "user" for the user's, "assistant" for the gateway's earlier answers.
    struct Message {
        QString role;
        QString content;

        void encode(JsonEncoder &encoder) const;
        bool operator==(const Message &other) const = default;
    };

    QList<Message> messages;
    ChatMode mode = ChatMode::General;
    QString installationId;

    void encode(JsonEncoder &encoder) const;
    bool operator==(const ChatRequest &other) const = default;
};

} // namespace quillbox
