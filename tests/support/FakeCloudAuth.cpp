/*
 * Plays the authentication service for tests: requests change counters and m_user, and
 * setCurrentUser() is the one path by which the user changes and listeners hear of it. Scripted
 * sign-in and sign-out failures are used up by take(), while an ID token error stays until it is
 * reset. Sign-ins and sign-outs are counted or recorded before a failure is thrown, so failed
 * attempts show up too. m_userMutex guards m_user alone.
 */
#include "support/FakeCloudAuth.h"

#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"

#include <QPointer>

namespace quillbox::test {

FakeCloudAuth::FakeCloudAuth()
    : m_customTokenResult{CloudUser(QStringLiteral("custom-user"), std::nullopt, false), false}
{
    CloudAuth::setShared(this);
}

FakeCloudAuth::~FakeCloudAuth()
{
    CloudAuth::setShared(nullptr);
}

std::optional<CloudUser> FakeCloudAuth::currentUser() const
{
    const std::lock_guard lock(m_userMutex);
    return m_user;
}

QCoro::Task<CloudUser> FakeCloudAuth::signInAnonymously()
{
    // The object may be destroyed during the sleep, so the number and the failure are taken into
    // locals beforehand, and afterwards the object is touched only through self.
    const QPointer<FakeCloudAuth> self(this);
    ++m_anonymousSignIns;
    const int number = m_anonymousSignIns;
    std::optional<QString> failure = take(m_anonymousFailure);
    if (m_anonymousDelay.count() > 0)
        co_await sleep(m_anonymousDelay);
    if (failure)
        throw CloudAuthError(*failure);
    const CloudUser user(QStringLiteral("anonymous-%1").arg(number), std::nullopt, true);
    if (self)
        self->setCurrentUser(user);
    co_return user;
}

QCoro::Task<CloudAuth::SignInResult> FakeCloudAuth::signInWithCustomToken(const QString &token)
{
    m_customTokens.append(token);
    if (const std::optional<QString> failure = take(m_customTokenFailure))
        throw CloudAuthError(*failure);
    // A copy, since listeners run before the return and may script another result.
    const SignInResult result = m_customTokenResult;
    setCurrentUser(result.user);
    co_return result;
}

// Not a coroutine, so a scripted failure is thrown straight at the caller; the user then stays
// signed in.
void FakeCloudAuth::signOut()
{
    ++m_signOuts;
    if (const std::optional<QString> failure = take(m_signOutFailure))
        throw CloudAuthError(*failure);
    setCurrentUser(std::nullopt);
}

QCoro::Task<QString> FakeCloudAuth::idToken(const CloudUser &, bool forceRefresh)
{
    // Counted even if the request then fails.
    if (forceRefresh)
        ++m_idTokenRefreshes;
    if (m_idTokenError)
        throw CloudAuthError(*m_idTokenError);
    co_return QString(m_tokenText); // a copy: QCoro moves from a co_returned lvalue
}

QCoro::Task<> FakeCloudAuth::deleteCurrentUser()
{
    if (!currentUser())
        throw CloudAuthError(QStringLiteral("No user is signed in."));
    setCurrentUser(std::nullopt);
    co_return;
}

void FakeCloudAuth::setCurrentUser(const std::optional<CloudUser> &user)
{
    {
        // The lock ends before the listeners are told: one that calls currentUser() would
        // otherwise wait for a mutex its own thread holds.
        const std::lock_guard lock(m_userMutex);
        m_user = user;
    }
    notifyStateListeners();
}

void FakeCloudAuth::setCustomTokenResult(const SignInResult &result)
{
    m_customTokenResult = result;
}

void FakeCloudAuth::setTokenText(const QString &token)
{
    m_tokenText = token;
}

void FakeCloudAuth::setAnonymousSignInDelay(std::chrono::milliseconds delay)
{
    m_anonymousDelay = delay;
}

void FakeCloudAuth::failNextAnonymousSignIn(const QString &description)
{
    m_anonymousFailure = description;
}

void FakeCloudAuth::failNextCustomTokenSignIn(const QString &description)
{
    m_customTokenFailure = description;
}

void FakeCloudAuth::failNextSignOut(const QString &description)
{
    m_signOutFailure = description;
}

void FakeCloudAuth::setIdTokenError(const std::optional<QString> &description)
{
    m_idTokenError = description;
}

int FakeCloudAuth::anonymousSignInCount() const
{
    return m_anonymousSignIns;
}

int FakeCloudAuth::idTokenRefreshCount() const
{
    return m_idTokenRefreshes;
}

int FakeCloudAuth::signOutCount() const
{
    return m_signOuts;
}

QStringList FakeCloudAuth::customTokens() const
{
    return m_customTokens;
}

std::optional<QString> FakeCloudAuth::take(std::optional<QString> &failure)
{
    return std::exchange(failure, std::nullopt);
}

} // namespace quillbox::test
