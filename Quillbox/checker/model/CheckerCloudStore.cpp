/*
 * Ties a store to one account at a time. The constructor takes the uid of the current user and
 * registers for authentication changes, start() attaches the first snapshot listener, and from
 * then on authStateDidChange() moves the store from account to account. The subclass supplies
 * listen() and clearAccountState(), and m_uid decides through isFollowing() which answers still
 * count.
 */
#include "Quillbox/checker/model/CheckerCloudStore.h"

namespace quillbox {

CheckerCloudStore::CheckerCloudStore(CloudAuth &auth, CloudDocuments &documents, QObject *parent)
    : QObject(parent)
    , m_auth(&auth)
    , m_documents(documents)
{
    if (const std::optional<CloudUser> user = auth.currentUser())
        m_uid = user->uid();
    m_isSignedIn = m_uid.has_value();
    m_authListener = auth.addStateListener(
        [self = QPointer<CheckerCloudStore>(this)](CloudAuth &, const std::optional<CloudUser> &user) {
            if (self)
                self->authStateDidChange(user);
        });
}

CheckerCloudStore::~CheckerCloudStore()
{
    if (m_auth)
        m_auth->removeStateListener(m_authListener);
}

void CheckerCloudStore::start()
{
    // Kept out of the constructor because listen() is pure virtual and has no override to reach
    // until the subclass is being constructed.
    if (m_uid)
        attachListener(*m_uid);
}

void CheckerCloudStore::didAttach(const QString &)
{
}

bool CheckerCloudStore::isSignedIn() const
{
    return m_isSignedIn;
}

bool CheckerCloudStore::isFollowing(const QString &uid) const
{
    return m_uid == uid;
}

const std::optional<QString> &CheckerCloudStore::followedUid() const
{
    return m_uid;
}

std::optional<CloudUser> CheckerCloudStore::currentUser() const
{
    if (!m_auth)
        return std::nullopt;
    return m_auth->currentUser();
}

CloudDocuments &CheckerCloudStore::documents() const
{
    return m_documents;
}

void CheckerCloudStore::notifyChange()
{
    Q_EMIT changed();
}

void CheckerCloudStore::attachListener(const QString &uid)
{
    m_listener = listen(uid);
    didAttach(uid);
}

void CheckerCloudStore::authStateDidChange(const std::optional<CloudUser> &user)
{
    std::optional<QString> uid;
    if (user)
        uid = user->uid();
    // The first report after registering repeats the account followed since creation.
    if (uid == m_uid)
        return;
    const bool hadAccount = m_uid.has_value();
    // Set before the old listener goes and the store is cleared, so isFollowing() already turns
    // down a late answer for the account just left.
    m_uid = uid;
    if (m_isSignedIn != uid.has_value()) {
        m_isSignedIn = uid.has_value();
        Q_EMIT isSignedInChanged();
    }
    m_listener.remove();
    if (hadAccount)
        clearAccountState();
    if (uid)
        attachListener(*uid);
    // A new account's values arrive with its first answer; a cleared store tells at once.
    if (hadAccount)
        notifyChange();
}

} // namespace quillbox
