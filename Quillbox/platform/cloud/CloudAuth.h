#pragma once

#include "Quillbox/platform/cloud/CloudUser.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

namespace quillbox {

// The authentication service: anonymous accounts, sign-in with a custom token, sign-out, the current
// user with its ID token, and state listeners. Operations that fail throw CloudAuthError.
class CloudAuth : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CloudAuth)

public:
    struct SignInResult {
        CloudUser user;
        bool isNewUser = false;
    };
    using StateListener = std::function<void(CloudAuth &, const std::optional<CloudUser> &)>;
    using ListenerHandle = quint64;

    explicit CloudAuth(QObject *parent = nullptr);
    ~CloudAuth() override;

    virtual std::optional<CloudUser> currentUser() const = 0;
    virtual QCoro::Task<CloudUser> signInAnonymously() = 0;
    virtual QCoro::Task<SignInResult> signInWithCustomToken(const QString &token) = 0;
    virtual void signOut() = 0;
    virtual QCoro::Task<QString> idToken(const CloudUser &user, bool forceRefresh) = 0;
    // Deletes the signed-in user's account for good and signs out; throws when nobody is signed in
    // or the service refuses, and then the user stays signed in.
    virtual QCoro::Task<> deleteCurrentUser() = 0;

    // The listener is called on the GUI thread once with the current user right after registration
    // (at the next event-loop turn), then after every sign-in and sign-out until it is removed.
    ListenerHandle addStateListener(StateListener listener);
    void removeStateListener(ListenerHandle handle);

    // The process-wide service: the one installed (a backend configured by the app shell at launch,
    // or a test double), else the embedded backend over the default files, installed on first use.
    // Installed services are kept alive by their installer.
    static CloudAuth &shared();
    static void setShared(CloudAuth *auth);
    // Whether a service is installed, by setShared() or by an earlier shared().
    static bool isConfigured();

protected:
    // Implementations call this after every sign-in and sign-out.
    void notifyStateListeners();

private:
    ListenerHandle m_nextHandle = 1;
    std::map<ListenerHandle, StateListener> m_listeners;
};

} // namespace quillbox
