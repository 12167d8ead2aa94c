#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <QString>

#include <chrono>
#include <memory>

namespace quillbox {

// Items in the session's Secret Service, under a schema of our own whose attributes are the item
// key. Items are stored in the default collection and only while it is unlocked, so no call ever
// raises an unlock prompt. Each D-Bus exchange is cut off at the deadline; after one time-out the
// service counts as gone for the rest of the process and every call reports Unusable at once.
class SecretServiceKeychain : public Keychain
{
public:
    static constexpr auto schemaName = "app.quillbox.Password";
    static constexpr std::chrono::milliseconds defaultDeadline{1500};

    // The session's Secret Service, or nothing when none answers within the deadline.
    static std::unique_ptr<SecretServiceKeychain> connect(std::chrono::milliseconds deadline = defaultDeadline);

    ~SecretServiceKeychain() override;

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    bool remove(const ItemKey &key) override;

    // Why the last refused write was refused, in words for the log: "its default collection is
    // locked", say. Empty while none was.
    QString refusal() const;

private:
    struct Private;
    explicit SecretServiceKeychain(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
};

} // namespace quillbox
