#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QSocketNotifier;

namespace quillbox {

// Keeps one running program per user. The first launch listens on a local socket that only its
// own user can reach; a later launch hands its URLs to that one and ends. Both sides check the
// peer's user id. A socket left behind by a killed instance is replaced.
//
// The running instance stays reachable whatever later launches do: a hand-over has a few seconds,
// a size and a number of URLs; only a few connections are held at once, the oldest giving way to a
// new one; and running out of descriptors costs a connection, never the listening socket.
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
    // What one later launch has sent so far, on its connection.
    struct Handover {
        QSocketNotifier *notifier = nullptr;
        QByteArray buffer;
        QList<QUrl> urls;
        qsizetype received = 0;
        // Rises with every connection, so the oldest held one is known.
        quint64 order = 0;
        Scheduler::TimerId deadline = 0;
    };

    Outcome handOver(int socket, const QList<QUrl> &urls);
    void listen();
    void stopListening();
    void acceptConnections();
    // Accepts one pending connection: its descriptor, -1 when none is pending.
    int acceptOne();
    void hold(int descriptor);
    void readFrom(int descriptor);
    void drop(int descriptor);
    void dropOldest();

    QString m_socketPath;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    // Kept open so a connection can still be taken and closed when the process has no descriptor left.
    int m_spareDescriptor = -1;
    // By the connection's descriptor.
    QHash<int, Handover> m_handovers;
    quint64 m_nextOrder = 0;
};

} // namespace quillbox
