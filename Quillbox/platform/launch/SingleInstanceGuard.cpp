#include "Quillbox/platform/launch/SingleInstanceGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcLaunch, "platform.launch")

constexpr int lockTimeoutMs = 5000;
constexpr int connectTimeoutMs = 2000;
constexpr int answerTimeoutMs = 5000;
// What one launch may send, in all; more is not a launch of ours.
constexpr qsizetype maximumHandoverSize = 64 * 1024;
constexpr qsizetype maximumHandoverURLs = 64;
// A launch sends its URLs at once; a connection that has not finished by then is dropped.
constexpr std::chrono::seconds handoverTimeout(5);
constexpr qsizetype maximumConnections = 8;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// SO_PEERCRED gives the credentials the peer had when it connected or started listening.
bool peerIsSameUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

// The socket's address; none when the path does not fit one.
std::optional<sockaddr_un> addressOf(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

// Whether the descriptor became ready for the events (or failed, which the next call tells) before
// the deadline.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return false;
    }
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    for (auto it = m_handovers.cbegin(); it != m_handovers.cend(); ++it) {
        Scheduler::shared().cancel(it->deadline);
        ::close(it.key());
    }
    if (m_listener >= 0) {
        stopListening();
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_spareDescriptor >= 0)
        ::close(m_spareDescriptor);
}

QString SingleInstanceGuard::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quillbox/instance");
}

QList<QUrl> SingleInstanceGuard::openedURLs(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::start(const QList<QUrl> &urls)
{
    const QString folder = QFileInfo(m_socketPath).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Two launches at once must not both find no server and both listen.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // stale only once its process is gone
    if (!lock.tryLock(lockTimeoutMs))
        qCWarning(lcLaunch) << "The launch lock is held by a process that does not let go; going on without it";

    const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(m_socketPath));
    if (!address) {
        qCWarning(lcLaunch) << "Cannot reach the running instance: the socket path is too long";
        return Outcome::Failed;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        qCWarning(lcLaunch) << "Cannot reach the running instance:" << lastError();
        return Outcome::Failed;
    }
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    // A busy instance whose backlog is full is tried again until the time-out.
    const QDeadlineTimer connectDeadline(connectTimeoutMs);
    int connected;
    while ((connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address))) != 0
           && (errno == EINTR || errno == EAGAIN) && !connectDeadline.hasExpired())
        ::poll(nullptr, 0, 10);
    if (connected == 0)
        return handOver(socket, urls);
    // Nothing listens (no socket, or one left by a killed instance): this launch is the running one.
    if (errno != ENOENT && errno != ECONNREFUSED) {
        qCWarning(lcLaunch) << "Cannot reach the running instance:" << lastError();
        return Outcome::Failed;
    }
    listen();
    return Outcome::Running;
}

bool SingleInstanceGuard::isListening() const
{
    return m_listener >= 0;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::handOver(int socket, const QList<QUrl> &urls)
{
    if (!peerIsSameUser(socket)) {
        qCWarning(lcLaunch) << "The instance socket belongs to another user; not handing anything over";
        return Outcome::Failed;
    }
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (qsizetype written = 0; written < message.size();) {
        const ssize_t sent
            = ::send(socket, message.constData() + written, size_t(message.size() - written), MSG_NOSIGNAL);
        if (sent >= 0) {
            written += sent;
            continue;
        }
        if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket, POLLOUT, deadline)))
            continue;
        qCWarning(lcLaunch) << "Cannot hand the launch to the running instance:"
                            << (errno == EAGAIN || errno == EWOULDBLOCK ? QStringLiteral("timed out") : lastError());
        return Outcome::Failed;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        char chunk[64];
        const ssize_t received = ::recv(socket, chunk, sizeof(chunk), 0);
        if (received > 0) {
            answer.append(chunk, received);
            continue;
        }
        if (received < 0
            && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket, POLLIN, deadline))))
            continue;
        qCWarning(lcLaunch) << "The running instance did not take the launch:"
                            << (received == 0 ? QStringLiteral("it closed the connection")
                                    : errno == EAGAIN || errno == EWOULDBLOCK ? QStringLiteral("timed out")
                                                                              : lastError());
        return Outcome::Failed;
    }
    return answer == acknowledgement ? Outcome::HandedOver : Outcome::Failed;
}

void SingleInstanceGuard::listen()
{
    stopListening();
    const QByteArray encoded = QFile::encodeName(m_socketPath);
    const std::optional<sockaddr_un> address = addressOf(encoded);
    if (!address) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links: the socket path is too long";
        return;
    }

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links:" << std::strerror(errno);
        return;
    }
    // Only the lock holder gets here, after nothing answered: what is left at the path is stale.
    ::unlink(encoded.constData());
    // The folder is its user's only, so the socket is never reachable by others in between.
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&*address), sizeof(*address)) != 0
        || ::chmod(encoded.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener, SOMAXCONN) != 0) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links:" << std::strerror(errno);
        ::close(listener);
        return;
    }
    m_listener = listener;
    if (m_spareDescriptor < 0)
        m_spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstanceGuard::acceptConnections);
}

void SingleInstanceGuard::stopListening()
{
    // Possibly from within its own activation.
    if (QSocketNotifier *notifier = std::exchange(m_notifier, nullptr)) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    if (m_listener >= 0)
        ::close(std::exchange(m_listener, -1));
}

void SingleInstanceGuard::acceptConnections()
{
    while (m_listener >= 0) {
        const int descriptor = acceptOne();
        if (descriptor < 0)
            return;
        if (!peerIsSameUser(descriptor)) {
            qCWarning(lcLaunch) << "Refused a launch handover from another user";
            ::close(descriptor);
            continue;
        }
        hold(descriptor);
    }
}

int SingleInstanceGuard::acceptOne()
{
    for (;;) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0)
            return descriptor;
        switch (errno) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return -1;
        case EINTR:
        case ECONNABORTED:
            continue;
        case EMFILE:
        case ENFILE:
            // Out of descriptors: the oldest connection gives way; holding none, the new one is
            // taken with the spare descriptor and closed, so its launch hears at once. (Plain
            // format strings: the stream form's checks may need a descriptor themselves.)
            if (!m_handovers.isEmpty()) {
                dropOldest();
                qCWarning(lcLaunch, "Out of file descriptors; dropped the oldest launch handover");
                continue;
            }
            if (m_spareDescriptor >= 0) {
                qCWarning(lcLaunch, "Out of file descriptors; refusing a launch handover");
                ::close(std::exchange(m_spareDescriptor, -1));
                const int refused = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0)
                    ::close(refused);
                m_spareDescriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            return -1;
        default:
            // The listening socket itself failed: listen afresh so later launches still find this one.
            qCWarning(lcLaunch) << "The instance socket failed:" << std::strerror(errno) << "- listening again";
            listen();
            return -1;
        }
    }
}

void SingleInstanceGuard::hold(int descriptor)
{
    if (m_handovers.size() >= maximumConnections)
        dropOldest();
    Handover handover;
    handover.order = ++m_nextOrder;
    handover.notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(handover.notifier, &QSocketNotifier::activated, this, [this, descriptor]() { readFrom(descriptor); });
    handover.deadline = Scheduler::shared().schedule(handoverTimeout, [this, descriptor]() {
        qCWarning(lcLaunch) << "A launch handover did not finish in time; dropped";
        drop(descriptor);
    });
    m_handovers.insert(descriptor, handover);
    readFrom(descriptor);
}

// One URL per line, then an empty line; the answer tells the launch it may end.
void SingleInstanceGuard::readFrom(int descriptor)
{
    const auto found = m_handovers.find(descriptor);
    if (found == m_handovers.end())
        return;
    Handover &handover = found.value();
    // Everything that has arrived; the connection's end, or its failure, once read.
    bool ended = false;
    for (;;) {
        char chunk[4096];
        const ssize_t received = ::recv(descriptor, chunk, sizeof(chunk), 0);
        if (received > 0) {
            handover.received += received;
            handover.buffer.append(chunk, received);
            if (handover.received > maximumHandoverSize) {
                qCWarning(lcLaunch) << "Dropped an oversized launch handover";
                drop(descriptor);
                return;
            }
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        ended = received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    qsizetype end;
    while ((end = handover.buffer.indexOf('\n')) >= 0) {
        const QByteArray line = handover.buffer.left(end);
        handover.buffer.remove(0, end + 1);
        if (!line.isEmpty()) {
            const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
            if (url.isValid())
                handover.urls.append(url);
            if (handover.urls.size() > maximumHandoverURLs) {
                qCWarning(lcLaunch) << "Dropped a launch handover with more than" << maximumHandoverURLs << "links";
                drop(descriptor);
                return;
            }
            continue;
        }
        const QList<QUrl> urls = std::move(handover.urls);
        // A fresh connection's buffer always has room for the answer.
        ::send(descriptor, acknowledgement.constData(), size_t(acknowledgement.size()), MSG_NOSIGNAL);
        drop(descriptor);
        Q_EMIT urlsOpened(urls);
        return;
    }
    if (ended)
        drop(descriptor);
}

void SingleInstanceGuard::drop(int descriptor)
{
    const auto found = m_handovers.find(descriptor);
    if (found == m_handovers.end())
        return;
    Scheduler::shared().cancel(found->deadline);
    // Possibly from within its own activation.
    QSocketNotifier *notifier = found->notifier;
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_handovers.erase(found);
    ::close(descriptor);
}

void SingleInstanceGuard::dropOldest()
{
    auto oldest = m_handovers.begin();
    for (auto it = m_handovers.begin(); it != m_handovers.end(); ++it) {
        if (it->order < oldest->order)
            oldest = it;
    }
    if (oldest != m_handovers.end())
        drop(oldest.key());
}

} // namespace quillbox
