/*
 * Hands out a lasting installation identifier and a cloud user. The identifier comes from the
 * keychain, or is created and written there, with a copy in memory if that write fails. For the
 * user, the first caller to find none starts the anonymous sign-in, and callers arriving meanwhile
 * suspend on a shared record. When it ends, the starter stores the outcome, resumes them in
 * arrival order and then returns or throws it itself. No lock is taken, so the GUI thread rule
 * matters.
 */
#include "Quillbox/core/InstallationIdentity.h"

#include "Quillbox/core/KeychainStore.h"
#include "Quillbox/platform/cloud/CloudAuth.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>
#include <QUuid>

#include <coroutine>
#include <exception>
#include <vector>

namespace quillbox {

// Shared by the starter and its waiters; either user or error is set before a waiter resumes.
struct InstallationIdentity::PendingSignIn {
    std::optional<CloudUser> user;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

class InstallationIdentity::PendingSignInAwaiter
{
public:
    explicit PendingSignInAwaiter(std::shared_ptr<PendingSignIn> pending)
        : m_pending(std::move(pending))
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { m_pending->waiters.push_back(handle); }
    CloudUser await_resume() const
    {
        if (m_pending->error)
            std::rethrow_exception(m_pending->error);
        return *m_pending->user;
    }

private:
    std::shared_ptr<PendingSignIn> m_pending;
};

InstallationIdentity::InstallationIdentity(KeychainStore &keychain)
    : m_keychain(keychain)
{
}

InstallationIdentity::~InstallationIdentity() = default;

InstallationIdentity &InstallationIdentity::shared()
{
    static InstallationIdentity identity(KeychainStore::shared());
    return identity;
}

KeychainStore &InstallationIdentity::keychain() const
{
    return m_keychain;
}

QString InstallationIdentity::installationId()
{
    const QString account = QString::fromLatin1(installationIdAccount);
    std::optional<QString> stored;
    if (const std::optional<QByteArray> bytes = m_keychain.read(account)) {
        // Stateless, so a sequence cut off at the end counts as an error instead of waiting for more.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(*bytes);
        if (!decoder.hasError() && !text.isEmpty())
            stored = text;
    }
    // An identifier already handed out stays this run's, even when a locked keychain later shows
    // another one; that one is left in place for the next launch.
    if (m_unstoredId) {
        const QString identifier = *m_unstoredId;
        if (!stored && m_keychain.write(identifier.toUtf8(), account))
            m_unstoredId.reset();
        return identifier;
    }
    if (stored)
        return *stored;
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A failed write is remembered, so the next call returns this same identifier instead of
    // creating another.
    if (!m_keychain.write(identifier.toUtf8(), account))
        m_unstoredId = identifier;
    return identifier;
}

QCoro::Task<CloudUser> InstallationIdentity::currentOrAnonymousUser()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    CloudAuth &auth = CloudAuth::shared();
    if (const std::optional<CloudUser> user = auth.currentUser())
        co_return *user;
    if (m_pendingSignIn)
        co_return co_await PendingSignInAwaiter(m_pendingSignIn);

    // The local pointer keeps the record alive after the member is reset.
    const auto pending = std::make_shared<PendingSignIn>();
    m_pendingSignIn = pending;
    try {
        pending->user = co_await auth.signInAnonymously();
    } catch (...) {
        // Caught here because the waiters must be resumed after a failure too; it is rethrown
        // below.
        pending->error = std::current_exception();
    }
    // Reset before resuming: a waiter that asks again must start afresh, since a handle added to
    // this finished record would never be resumed.
    m_pendingSignIn.reset();
    // The list is moved out first, so nothing run by resume() can change the vector being walked.
    for (const std::coroutine_handle<> waiter : std::exchange(pending->waiters, {}))
        waiter.resume();
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return *pending->user;
}

} // namespace quillbox
