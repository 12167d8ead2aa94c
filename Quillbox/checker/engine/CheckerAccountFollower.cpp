/*
 * Keeps the uid of the signed-in account and passes a listener's report on only when its uid
 * differs from the one kept.
 */
#include "Quillbox/checker/engine/CheckerAccountFollower.h"

namespace quillbox {

CheckerAccountFollower::CheckerAccountFollower(CloudAuth &auth, Handler handler)
    : m_auth(&auth)
    , m_handler(std::move(handler))
{
    // Read before the listener is added, so that a report of this same account finds an equal uid
    // and is dropped.
    if (const std::optional<CloudUser> user = auth.currentUser())
        m_uid = user->uid();
    // The listener lives no longer than this object, which removes it first thing when it goes.
    m_listener = auth.addStateListener([this](CloudAuth &, const std::optional<CloudUser> &user) { report(user); });
}

CheckerAccountFollower::~CheckerAccountFollower()
{
    if (m_auth)
        m_auth->removeStateListener(m_listener);
}

const std::optional<QString> &CheckerAccountFollower::uid() const
{
    return m_uid;
}

std::optional<CloudUser> CheckerAccountFollower::currentUser() const
{
    if (!m_auth)
        return std::nullopt;
    return m_auth->currentUser();
}

void CheckerAccountFollower::report(const std::optional<CloudUser> &user)
{
    std::optional<QString> uid;
    if (user)
        uid = user->uid();
    if (uid == m_uid)
        return;
    const std::optional<QString> previous = m_uid;
    // Stored before the handler runs, so uid() called from inside it already gives the new
    // account.
    m_uid = uid;
    m_handler(user, previous);
}

} // namespace quillbox
