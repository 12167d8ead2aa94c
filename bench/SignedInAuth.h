/*
 * Answers authentication calls with fixed values: both sign-in methods return the user that
 * currentUser() builds. No state is kept, so currentUser() still gives a user after signOut().
 */
#pragma once

#include "Quillbox/platform/cloud/CloudAuth.h"

#include <stdexcept>

namespace quillbox::bench {

// Signed in anonymously as "bench", with a token that never needs the network.
class SignedInAuth final : public CloudAuth
{
public:
    std::optional<CloudUser> currentUser() const override
    {
        return CloudUser(QStringLiteral("bench"), std::nullopt, true);
    }
    QCoro::Task<CloudUser> signInAnonymously() override { co_return *currentUser(); }
    QCoro::Task<SignInResult> signInWithCustomToken(const QString &) override
    {
        co_return SignInResult{*currentUser()};
    }
    void signOut() override { }
    QCoro::Task<QString> idToken(const CloudUser &, bool) override { co_return QStringLiteral("token"); }
    // Without a co_ keyword this is no coroutine, so it throws at the call itself, before anything
    // is awaited.
    QCoro::Task<> deleteCurrentUser() override { throw std::logic_error("no account is deleted in a benchmark"); }
};

} // namespace quillbox::bench
