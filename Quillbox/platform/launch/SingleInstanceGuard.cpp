#include "Quillbox/platform/launch/SingleInstanceGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    for (const Handover &handover : std::as_const(m_handovers))
        Scheduler::shared().cancel(handover.deadline);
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

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(connectTimeoutMs))
        return handOver(socket, urls);
    // Nothing listens (no socket, or one left by a killed instance): this launch is the running one.
    if (socket.error() != QLocalSocket::ServerNotFoundError && socket.error() != QLocalSocket::ConnectionRefusedError) {
        qCWarning(lcLaunch) << "Cannot reach the running instance:" << socket.errorString();
        return Outcome::Failed;
    }
    listen();
    return Outcome::Running;
}

bool SingleInstanceGuard::isListening() const
{
    return m_listener >= 0;
}

SingleInstanceGuard::Outcome SingleInstanceGuard::handOver(QLocalSocket &socket, const QList<QUrl> &urls)
{
    if (!peerIsSameUser(socket.socketDescriptor())) {
        qCWarning(lcLaunch) << "The instance socket belongs to another user; not handing anything over";
        return Outcome::Failed;
    }
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    socket.write(message);
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            qCWarning(lcLaunch) << "Cannot hand the launch to the running instance:" << socket.errorString();
            return Outcome::Failed;
        }
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            qCWarning(lcLaunch) << "The running instance did not take the launch:" << socket.errorString();
            return Outcome::Failed;
        }
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer == acknowledgement ? Outcome::HandedOver : Outcome::Failed;
}

void SingleInstanceGuard::listen()
{
    stopListening();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(m_socketPath);
    if (static_cast<size_t>(encoded.size()) >= sizeof(address.sun_path)) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links: the socket path is too long";
        return;
    }
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links:" << std::strerror(errno);
        return;
    }
    // Only the lock holder gets here, after nothing answered: what is left at the path is stale.
    ::unlink(encoded.constData());
    // The folder is its user's only, so the socket is never reachable by others in between.
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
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
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    Handover handover;
    handover.order = ++m_nextOrder;
    handover.deadline = Scheduler::shared().schedule(handoverTimeout, [this, socket]() {
        qCWarning(lcLaunch) << "A launch handover did not finish in time; dropped";
        drop(socket);
    });
    m_handovers.insert(socket, handover);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket]() { drop(socket); });
    readFrom(socket);
}

// One URL per line, then an empty line; the answer tells the launch it may end.
void SingleInstanceGuard::readFrom(QLocalSocket *socket)
{
    const auto found = m_handovers.find(socket);
    if (found == m_handovers.end())
        return;
    Handover &handover = found.value();
    const QByteArray received = socket->readAll();
    handover.received += received.size();
    handover.buffer += received;
    if (handover.received > maximumHandoverSize) {
        qCWarning(lcLaunch) << "Dropped an oversized launch handover";
        drop(socket);
        return;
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
                drop(socket);
                return;
            }
            continue;
        }
        const QList<QUrl> urls = std::move(handover.urls);
        Scheduler::shared().cancel(handover.deadline);
        m_handovers.erase(found);
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT urlsOpened(urls);
        return;
    }
}

void SingleInstanceGuard::drop(QLocalSocket *socket)
{
    const auto found = m_handovers.find(socket);
    if (found != m_handovers.end()) {
        Scheduler::shared().cancel(found->deadline);
        m_handovers.erase(found);
    }
    // A socket that closes while its answer is written is deleted once, here or by disconnected.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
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
