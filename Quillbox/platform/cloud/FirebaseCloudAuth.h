#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudOptions.h"
#include "Quillbox/platform/cloud/FirebaseRest.h"

#include <mutex>

namespace quillbox {

class Keychain;

// The authentication service of a Firebase project, over the Identity Toolkit and Secure Token
// REST protocols, or over the emulator that FIREBASE_AUTH_EMULATOR_HOST names when that is a
// loopback host. The session (the user and its refresh token) lives only in the keychain, so the
// user is still signed in after a restart; ID tokens are kept in memory and refreshed five minutes
// before they expire, one refresh at a time however many callers ask. GUI thread only, except
// currentUser().
class FirebaseCloudAuth : public CloudAuth
{
    Q_OBJECT
    Q_DISABLE_COPY(FirebaseCloudAuth)

public:
    static constexpr auto keychainService = "app.quillbox.firebase-auth";

    // Without a keychain, every call goes to Keychain::shared().
    explicit FirebaseCloudAuth(CloudOptions options, Keychain *keychain = nullptr, QObject *parent = nullptr);
    ~FirebaseCloudAuth() override;

    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<CloudUser> signInAnonymously() override;
    QCoro::Task<SignInResult> signInWithCustomToken(const QString &token) override;
    void signOut() override;
    QCoro::Task<QString> idToken(const CloudUser &user, bool forceRefresh) override;

    // The signed-in user as the service has it now (email and providers included).
    QCoro::Task<CloudUser> reloadCurrentUser();
    QCoro::Task<> deleteCurrentUser() override;

Q_SIGNALS:
    // A token refresh ended, well or not; callers that waited for it look again.
    void tokenRefreshFinished();

private:
    struct Session {
        CloudUser user;
        QString refreshToken;
        QString idToken;
        qint64 idTokenExpiry = 0;
    };

    QUrl endpoint(const QString &service, const QString &method) const;
    // Throws CloudAuthError with a sentence for the refusal or the transport failure.
    QCoro::Task<FirebaseRest::Reply> call(URLRequest request, bool idempotent);
    // The session the sign-in answer begins; the user is read from its ID token.
    Session sessionFrom(const QString &idToken, const QString &refreshToken, const QString &expiresIn) const;
    void beginSession(Session session);
    void endSession();
    // False when the keychain did not keep it.
    bool saveSession();
    void restoreSession();
    Keychain &keychain() const;
    QCoro::Task<QString> refreshIdToken();

    CloudOptions m_options;
    Keychain *m_keychain;
    std::optional<QString> m_emulatorHost;
    std::optional<Session> m_session;
    // The session's user, for currentUser() on other threads.
    mutable std::mutex m_userMutex;
    std::optional<CloudUser> m_currentUser;
    bool m_refreshing = false;
};

} // namespace quillbox
