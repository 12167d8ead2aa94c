#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillbox {

// Follows the signed-in account for one checker store, for the store's whole life: a state
// listener on the authentication service that tells the store each time the account changes
// (a sign-in, a switch to another account, a sign-out). Reports of the account already followed
// are not passed on. GUI thread only.
class CheckerAccountFollower
{
public:
    // The new account (none after a sign-out) and the one followed until now (none when nobody
    // was signed in).
    using Handler
        = std::function<void(const std::optional<CloudUser> &user, const std::optional<QString> &previousUid)>;

    // Starts with the account signed in now; the handler is never called from here.
    CheckerAccountFollower(CloudAuth &auth, Handler handler);
    ~CheckerAccountFollower();
    Q_DISABLE_COPY_MOVE(CheckerAccountFollower)

    // The account followed now; none while nobody is signed in.
    const std::optional<QString> &uid() const;
    // The account signed in now, as the authentication service tells.
    std::optional<CloudUser> currentUser() const;

private:
    void report(const std::optional<CloudUser> &user);

    // The service may go before the store.
    QPointer<CloudAuth> m_auth;
    Handler m_handler;
    std::optional<QString> m_uid;
    CloudAuth::ListenerHandle m_listener = 0;
};

} // namespace quillbox
