#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <QString>

#include <chrono>
#include <memory>

namespace quillbox {

class SecretServiceConnection;

// Items in the session's Secret Service, under a schema of our own whose attributes are the item
// key. Items are stored in the default collection and only while it is unlocked, so no call ever
// raises an unlock prompt. Each D-Bus exchange is cut off at the deadline; after one time-out the
// service counts as gone for the rest of the process and every call reports Unusable at once.
// libsecret and what it brings (GIO, ...) are loaded with the secret-service module on the first
// connect, not with the program.
class SecretServiceKeychain : public Keychain
{
public:
    static constexpr std::chrono::milliseconds defaultDeadline{1500};

    // The session's Secret Service, or nothing when none answers within the deadline or the module
    // cannot be opened (logged).
    static std::unique_ptr<SecretServiceKeychain> connect(std::chrono::milliseconds deadline = defaultDeadline);

    ~SecretServiceKeychain() override;

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    bool remove(const ItemKey &key) override;

    // Why the last refused write was refused, in words for the log: "its default collection is
    // locked", say. Empty while none was.
    QString refusal() const;

private:
    explicit SecretServiceKeychain(std::unique_ptr<SecretServiceConnection> service);

    std::unique_ptr<SecretServiceConnection> m_service;
};

} // namespace quillbox
