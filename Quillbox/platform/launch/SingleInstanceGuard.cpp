#include "Quillbox/platform/launch/SingleInstanceGuard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcLaunch, "platform.launch")

constexpr int lockTimeoutMs = 5000;
constexpr int connectTimeoutMs = 2000;
constexpr int answerTimeoutMs = 5000;
// URLs handed over by one launch; more than this is not a launch of ours.
constexpr qsizetype maximumHandoverSize = 64 * 1024;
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

SingleInstanceGuard::~SingleInstanceGuard() = default;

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
    return m_server && m_server->isListening();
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcLaunch) << "Later launches cannot hand over their links:" << m_server->errorString();
        delete std::exchange(m_server, nullptr);
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::acceptConnections);
}

void SingleInstanceGuard::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket->socketDescriptor())) {
            qCWarning(lcLaunch) << "Refused a launch handover from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_handovers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket]() {
            m_handovers.remove(socket);
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

// One URL per line, then an empty line; the answer tells the launch it may end.
void SingleInstanceGuard::readFrom(QLocalSocket *socket)
{
    const auto found = m_handovers.find(socket);
    if (found == m_handovers.end())
        return;
    Handover &handover = found.value();
    handover.buffer += socket->readAll();
    if (handover.buffer.size() > maximumHandoverSize) {
        qCWarning(lcLaunch) << "Dropped an oversized launch handover";
        m_handovers.erase(found);
        socket->abort();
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
            continue;
        }
        const QList<QUrl> urls = std::move(handover.urls);
        m_handovers.erase(found);
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT urlsOpened(urls);
        return;
    }
}

} // namespace quillbox
