#pragma once

#include "Quillbox/platform/keychain/SecretServiceConnection.h"

#include <chrono>
#include <memory>

namespace quillbox {

// The Secret Service through libsecret, in the secret-service module. Items are stored under a
// schema of our own whose attributes are the item key, in the default collection and only while it
// is unlocked, so no call ever raises an unlock prompt. Each D-Bus exchange runs on a private GLib
// context and is cut off at the deadline; after one time-out the service counts as gone for the rest
// of the process and every call reports Unusable at once.
class LibsecretService : public SecretServiceConnection
{
public:
    // The session's Secret Service, or nothing when none answers within the deadline.
    static std::unique_ptr<LibsecretService> connect(std::chrono::milliseconds deadline);

    ~LibsecretService() override;
    LibsecretService(const LibsecretService &) = delete;
    LibsecretService &operator=(const LibsecretService &) = delete;

    Keychain::ReadResult read(const Keychain::ItemKey &key) override;
    bool write(const Keychain::ItemKey &key, const QByteArray &value) override;
    bool remove(const Keychain::ItemKey &key) override;
    QString refusal() const override;

private:
    struct Private;
    explicit LibsecretService(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
};

} // namespace quillbox
