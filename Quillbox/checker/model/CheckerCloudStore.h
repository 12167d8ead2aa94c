#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudDocuments.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillbox {

// What the checker's cloud stores share: they follow the signed-in account (anonymous ones
// included) with their own authentication-state listener and one snapshot listener on that
// account's documents, for the store's whole life, and emit changed. A change of
// account or a sign-out first clears what the store holds, so nothing of one account is shown, used
// or written for another before the next one answers. GUI thread only.
class CheckerCloudStore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CheckerCloudStore)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)

public:
    ~CheckerCloudStore() override;

    bool isSignedIn() const;
Q_SIGNALS:
    void isSignedInChanged();
    // What the store holds changed.
    void changed();

protected:
    CheckerCloudStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent);

    // Called at the end of the subclass's constructor: listens for the account signed in now.
    void start();
    // The snapshot listener on the account's documents; its answers go through isFollowing().
    virtual CloudListenerRegistration listen(const QString &uid) = 0;
    // Back to what the store holds with nobody signed in (or for an account not heard from yet).
    virtual void clearAccountState() = 0;
    // After each new listener.
    virtual void didAttach(const QString &uid);

    // Whether answers for the account still count: the store follows it now.
    bool isFollowing(const QString &uid) const;
    const std::optional<QString> &followedUid() const;
    // The account signed in now, as the authentication service tells.
    std::optional<CloudUser> currentUser() const;
    CloudDocuments &documents() const;
    void notifyChange();

private:
    void attachListener(const QString &uid);
    void authStateDidChange(const std::optional<CloudUser> &user);

    // The service may go before the store.
    QPointer<CloudAuth> m_auth;
    CloudAuth::ListenerHandle m_authListener = 0;
    CloudDocuments &m_documents;
    std::optional<QString> m_uid;
    bool m_isSignedIn = false;
    CloudListenerRegistration m_listener;
};

} // namespace quillbox
