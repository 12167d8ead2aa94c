#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

namespace quillbox::test {

// An authentication service that tests script: a settable user, counters, failures on request and
// an optional delay before anonymous sign-ins complete. Installs itself as CloudAuth::shared()
// while it lives.
class FakeCloudAuth : public CloudAuth
{
public:
    static constexpr auto defaultToken = "fake-id-token";

    FakeCloudAuth();
    ~FakeCloudAuth() override;

    std::optional<CloudUser> currentUser() const override;
    // After the delay, a new anonymous user "anonymous-<n>" becomes the current user.
    QCoro::Task<CloudUser> signInAnonymously() override;
    // Signs in the custom-token result (by default "custom-user", not new) and records the token.
    QCoro::Task<SignInResult> signInWithCustomToken(const QString &token) override;
    void signOut() override;
    QCoro::Task<QString> idToken(const CloudUser &user, bool forceRefresh) override;
    // Forgets the current user, as a sign-out would.
    QCoro::Task<> deleteCurrentUser() override;

    // Replaces the current user and tells the listeners, as a sign-in or sign-out would.
    void setCurrentUser(const std::optional<CloudUser> &user);
    void setCustomTokenResult(const SignInResult &result);
    void setTokenText(const QString &token);
    // Anonymous sign-ins complete after this delay on the shared scheduler; 0 completes at once.
    void setAnonymousSignInDelay(std::chrono::milliseconds delay);

    // The next call of each kind throws CloudAuthError with the description; one failure each.
    void failNextAnonymousSignIn(const QString &description = QStringLiteral("Anonymous sign-in failed"));
    void failNextCustomTokenSignIn(const QString &description = QStringLiteral("Custom-token sign-in failed"));
    void failNextSignOut(const QString &description = QStringLiteral("Sign-out failed"));
    // Every ID token request fails with the description until it is set to nothing.
    void setIdTokenError(const std::optional<QString> &description);

    int anonymousSignInCount() const;
    // ID token requests that forced a refresh.
    int idTokenRefreshCount() const;
    int signOutCount() const;
    QStringList customTokens() const;

private:
    static std::optional<QString> take(std::optional<QString> &failure);

    mutable std::mutex m_userMutex;
    std::optional<CloudUser> m_user;
    SignInResult m_customTokenResult;
    QString m_tokenText = QString::fromLatin1(defaultToken);
    std::chrono::milliseconds m_anonymousDelay{0};
    std::optional<QString> m_anonymousFailure;
    std::optional<QString> m_customTokenFailure;
    std::optional<QString> m_signOutFailure;
    std::optional<QString> m_idTokenError;
    int m_anonymousSignIns = 0;
    int m_idTokenRefreshes = 0;
    int m_signOuts = 0;
    QStringList m_customTokens;
};

} // namespace quillbox::test
