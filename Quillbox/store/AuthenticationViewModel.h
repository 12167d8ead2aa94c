#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillbox {

// The observable sign-in state that the translator and settings windows show, and sign-out.
// GUI thread only.
class AuthenticationViewModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AuthenticationViewModel)
    Q_PROPERTY(std::optional<quillbox::CloudUser> user READ user NOTIFY userChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)

public:
    // Listens to the authentication state and checks the Apple ID credential of the current user.
    explicit AuthenticationViewModel(QObject *parent = nullptr);
    ~AuthenticationViewModel() override;

    std::optional<CloudAuth::ListenerHandle> authStateHandler() const;
    // The user as last reported by the listener.
    std::optional<CloudUser> user() const;
    // The user's e-mail; "" when signed out, anonymous, or without e-mail.
    QString displayName() const;
    const Logger &logger() const;

    // Registers the listener once; it holds the view model weakly.
    virtual void startAuthStateListener();
    // Signs out when the current user's Apple ID credential was revoked or is not found.
    virtual void checkAppleCredentialState();
    // Announces the sign-out, wipes the local user data, forgets the stored account, then signs
    // out of the service; a failure there is logged and reported, and the rest stands.
    virtual void signOut();

Q_SIGNALS:
    void userChanged();
    void displayNameChanged();

private:
    void applyAuthState(const std::optional<CloudUser> &user);
    static QCoro::Task<> signOutWhenAppleCredentialIsGone(QPointer<AuthenticationViewModel> self, QString appleUserID);

    std::optional<CloudAuth::ListenerHandle> m_authStateHandler;
    std::optional<CloudUser> m_user;
    QString m_displayName;
    Logger m_logger;
    // The service the listener is registered with, which may go before the view model.
    QPointer<CloudAuth> m_auth;
};

} // namespace quillbox
