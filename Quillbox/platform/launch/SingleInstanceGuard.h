#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace quillbox {

// Keeps one running program per user. The first launch listens on a local socket that only its
// own user can reach; a later launch hands its URLs to that one and ends. Both sides check the
// peer's user id. A socket left behind by a killed instance is replaced.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SingleInstanceGuard)

public:
    enum class Outcome {
        // This process is the running instance; URLs handed over arrive through urlsOpened.
        Running,
        // The running instance took the URLs; this process should end.
        HandedOver,
        // Another instance answers but did not take the URLs, or is not ours.
        Failed,
    };

    // The socket lives at socketPath; its lock file beside it.
    explicit SingleInstanceGuard(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // <runtime folder>/quillbox/instance, with the runtime folder from $XDG_RUNTIME_DIR.
    static QString defaultSocketPath();
    // The launch arguments (without the program) that are absolute URLs, in order.
    static QList<QUrl> openedURLs(const QStringList &arguments);

    // Blocks for at most a few seconds.
    Outcome start(const QList<QUrl> &urls);

    bool isListening() const;

Q_SIGNALS:
    // The URLs of one later launch, in the order it was given them.
    void urlsOpened(const QList<QUrl> &urls);

private:
    // What one later launch has sent so far.
    struct Handover {
        QByteArray buffer;
        QList<QUrl> urls;
    };

    Outcome handOver(QLocalSocket &socket, const QList<QUrl> &urls);
    void listen();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, Handover> m_handovers;
};

} // namespace quillbox
