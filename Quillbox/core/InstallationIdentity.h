#pragma once

#include "Quillbox/platform/cloud/CloudUser.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace quillbox {

class KeychainStore;

// The installation identifier kept in the keychain, and the account user that gateway requests are
// made for: the signed-in user, or else the user of a new anonymous sign-in. GUI thread only.
class InstallationIdentity
{
public:
    static constexpr auto installationIdAccount = "installationId";

    explicit InstallationIdentity(KeychainStore &keychain);
    ~InstallationIdentity();
    InstallationIdentity(const InstallationIdentity &) = delete;
    InstallationIdentity &operator=(const InstallationIdentity &) = delete;

    // Over KeychainStore::shared().
    static InstallationIdentity &shared();

    KeychainStore &keychain() const;

    // The stored identifier as stored; when none can be read back, a new upper-case UUID text that
    // is stored over it. Never empty, and one process never hands out two: an identifier that could
    // not be stored is kept for the rest of the run, and stored on a later call that finds none.
    QString installationId();

    // The current user of CloudAuth::shared(), else the user of one anonymous sign-in that every
    // caller arriving while it runs shares. Its failure reaches every one of them unchanged.
    QCoro::Task<CloudUser> currentOrAnonymousUser();

private:
    struct PendingSignIn;
    class PendingSignInAwaiter;

    KeychainStore &m_keychain;
    std::optional<QString> m_unstoredId;
    std::shared_ptr<PendingSignIn> m_pendingSignIn;
};

} // namespace quillbox
