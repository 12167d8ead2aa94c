#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPointer>

namespace quillbox {

namespace {

QDBusMessage statusCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                          QStringLiteral("org.freedesktop.DBus.Properties"), method);
}

} // namespace

Mac_AccessibilityPermissionMonitor::Mac_AccessibilityPermissionMonitor(QObject *parent)
    : Mac_AccessibilityPermissionMonitor(QDBusConnection::sessionBus(), parent)
{
}

Mac_AccessibilityPermissionMonitor::Mac_AccessibilityPermissionMonitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    refresh();
}

Mac_AccessibilityPermissionMonitor::~Mac_AccessibilityPermissionMonitor()
{
    stopPolling();
}

void Mac_AccessibilityPermissionMonitor::refresh()
{
    QDBusMessage call = statusCall(QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // No bus, or no answer: nothing can be read.
        apply(!reply.isError() && reply.value().variant().toBool());
    });
}

void Mac_AccessibilityPermissionMonitor::apply(bool enabled)
{
    const Status status = enabled ? Status::trusted : Status::notTrusted;
    if (status != m_status) {
        m_status = status;
        Q_EMIT statusChanged(status);
    }
    if (status == Status::trusted)
        stopPolling();
    else if (m_wantsPolling && m_timer == 0)
        scheduleTick();
}

void Mac_AccessibilityPermissionMonitor::startPolling()
{
    m_wantsPolling = true;
    refresh();
    // The answer is still on its way: a status last seen trusted starts the timer once it says otherwise.
    if (m_status == Status::notTrusted && m_timer == 0)
        scheduleTick();
}

void Mac_AccessibilityPermissionMonitor::scheduleTick()
{
    QPointer<Mac_AccessibilityPermissionMonitor> guard(this);
    m_timer = Scheduler::shared().schedule(pollInterval, [guard] {
        if (!guard)
            return;
        guard->m_timer = 0;
        guard->refresh();
        if (guard->m_status == Status::notTrusted)
            guard->scheduleTick();
    });
}

void Mac_AccessibilityPermissionMonitor::stopPolling()
{
    m_wantsPolling = false;
    if (m_timer != 0)
        Scheduler::shared().cancel(std::exchange(m_timer, 0));
}

bool Mac_AccessibilityPermissionMonitor::isProcessTrusted(const QDBusConnection &bus)
{
    QDBusMessage call = statusCall(QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusReply<QDBusVariant> reply = QDBusConnection(bus).call(call, QDBus::Block, 500);
    return reply.isValid() && reply.value().variant().toBool();
}

void Mac_AccessibilityPermissionMonitor::openAccessibilitySettings(const QDBusConnection &bus)
{
    QDBusMessage call = statusCall(QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection(bus).asyncCall(call);
}

} // namespace quillbox
