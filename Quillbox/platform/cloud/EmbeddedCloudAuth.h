#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/persistence/SqliteConnection.h"

#include <QSqlDatabase>

#include <chrono>
#include <mutex>

namespace quillbox {

class Keychain;

// The authentication service of the embedded backend. Accounts and the signed-in user live in an
// SQLite file, so the user is still signed in after a restart; secrets (the issuer key that custom
// tokens are checked against, the key ID tokens are signed with, and each session's refresh token)
// live only in the keychain, the file holding no more than a hash of the refresh token. ID tokens
// are HS256 JSON Web Tokens that expire after an hour. GUI thread only, except currentUser().
class EmbeddedCloudAuth : public CloudAuth
{
    Q_OBJECT
    Q_DISABLE_COPY(EmbeddedCloudAuth)

public:
    static constexpr auto keychainService = "app.quillbox.cloud-auth";
    static constexpr std::chrono::seconds idTokenLifetime{3600};

    // Without a keychain, every call goes to Keychain::shared().
    explicit EmbeddedCloudAuth(QString databasePath = defaultDatabasePath(), Keychain *keychain = nullptr,
                               QObject *parent = nullptr);
    ~EmbeddedCloudAuth() override;

    // $XDG_DATA_HOME/quillbox/cloud-auth.sqlite
    static QString defaultDatabasePath();

    std::optional<CloudUser> currentUser() const override;
    QCoro::Task<CloudUser> signInAnonymously() override;
    // Accepts an HS256 token signed with the issuer key that names the user in "uid" (or "sub"),
    // carries an "exp" in the future and an "iat" in the last 10 minutes, and may carry an "email";
    // each token once.
    QCoro::Task<SignInResult> signInWithCustomToken(const QString &token) override;
    void signOut() override;
    // A cached token is given while it has more than five minutes left, unless a refresh is forced.
    QCoro::Task<QString> idToken(const CloudUser &user, bool forceRefresh) override;
    // Removes the account from the file and its session from the keychain.
    QCoro::Task<> deleteCurrentUser() override;

    // What the web sign-in side hands to the program: a custom token for the user, valid for the
    // lifetime. Throws CloudAuthError when the keychain cannot give the issuer key.
    QString issueCustomToken(const QString &uid, std::chrono::seconds lifetime,
                             const std::optional<QString> &email = std::nullopt);

private:
    struct Account {
        CloudUser user;
        QByteArray refreshTokenHash;
    };

    QSqlDatabase &database();
    void fail(const QString &what, const QString &reason) const;
    Keychain &keychain() const;
    QByteArray signingKey(const char *account);
    std::optional<Account> account(const QString &uid);
    // A custom token that was taken: the hash of its text and when it was made.
    struct UsedToken {
        QByteArray hash;
        qint64 madeAt = 0;
    };
    bool wasTaken(const QByteArray &tokenHash, qint64 now);
    // Ends the current session, if any, and begins one for the account; the token it was begun
    // with is recorded in the same step.
    void beginSession(const CloudUser &user, bool isNewAccount, const std::optional<UsedToken> &token);
    enum class SessionEnd { SignOut, DeleteAccount };
    void endSession(SessionEnd end = SessionEnd::SignOut);
    void setCurrentUser(const std::optional<CloudUser> &user);
    void restoreSession();

    SqliteConnection m_file;
    Keychain *m_keychain;
    mutable std::mutex m_userMutex;
    std::optional<CloudUser> m_currentUser;
    QString m_cachedIdToken;
    qint64 m_cachedIdTokenExpiry = 0;
    QString m_cachedIdTokenUid;
};

} // namespace quillbox
