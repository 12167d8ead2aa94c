#pragma once

#include <QString>
#include <QUuid>

namespace quillbox {

// One bubble of the Explain panel's conversation.
struct Mac_HowWeUseMessage {
    enum class Role { User, Ai };

    QUuid id;
    Role role = Role::User;
    QString text;
    // An AI bubble whose reply is still on its way.
    bool pending = false;
    // The program's own failure text in an AI bubble: shown, never sent back to the model.
    bool isNotice = false;

    bool operator==(const Mac_HowWeUseMessage &other) const = default;
};

} // namespace quillbox
