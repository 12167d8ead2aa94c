#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>

namespace quillbox {

// Whether other applications can be read: the accessibility bus answers with
// org.a11y.Status.IsEnabled true. Nothing signals a change, so this polls once a second while it
// is off. Every query is asynchronous. GUI thread only.
class Mac_AccessibilityPermissionMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AccessibilityPermissionMonitor)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status { trusted, notTrusted };
    Q_ENUM(Status)

    // Starts as notTrusted and asks the bus at once; the session bus unless one is given.
    explicit Mac_AccessibilityPermissionMonitor(QObject *parent = nullptr);
    Mac_AccessibilityPermissionMonitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~Mac_AccessibilityPermissionMonitor() override;

    Status status() const { return m_status; }
    std::chrono::milliseconds pollInterval{1000};

    // Asks the bus again; a change is published and reported; polling ends once trusted.
    void refresh();
    // Refreshes now and, while not trusted, every pollInterval: from now on when the status it had
    // was not trusted, else from the answer that says so. Never starts a second timer.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_timer != 0; }

    // Asks the bus and waits for its answer (at most half a second): the trust test taken once when
    // the checker starts, before anything is read. False without a bus or an answer.
    static bool isProcessTrusted(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // Turns accessibility on for the session. Called only once the user has agreed to it.
    static void openAccessibilitySettings(const QDBusConnection &bus = QDBusConnection::sessionBus());

Q_SIGNALS:
    void statusChanged(quillbox::Mac_AccessibilityPermissionMonitor::Status status);

private:
    void apply(bool enabled);
    void scheduleTick();

    QDBusConnection m_bus;
    Status m_status = Status::notTrusted;
    Scheduler::TimerId m_timer = 0;
    // Between startPolling and stopPolling, or the answer that says trusted.
    bool m_wantsPolling = false;
};

} // namespace quillbox
