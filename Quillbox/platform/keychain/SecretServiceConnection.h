#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <QByteArray>
#include <QString>

namespace quillbox {

// The session's Secret Service as the secret-service module (libquillbox-secret-service.so, over
// libsecret) gives it to SecretServiceKeychain, which opens the module when the keychain is first
// asked for. Wholly inline, so that the module needs nothing of the program's. GUI thread only.
class SecretServiceConnection
{
public:
    static constexpr auto schemaName = "app.quillbox.Password";

    virtual ~SecretServiceConnection() = default;

    virtual Keychain::ReadResult read(const Keychain::ItemKey &key) = 0;
    virtual bool write(const Keychain::ItemKey &key, const QByteArray &value) = 0;
    virtual bool remove(const Keychain::ItemKey &key) = 0;
    // Why the last refused write was refused, in words for the log; empty while none was.
    virtual QString refusal() const = 0;
};

} // namespace quillbox

// The module's one entry point: the session's Secret Service, or nullptr when none answers within
// the deadline. The caller owns it.
extern "C" quillbox::SecretServiceConnection *quillbox_connect_secret_service(long long deadlineMilliseconds);
