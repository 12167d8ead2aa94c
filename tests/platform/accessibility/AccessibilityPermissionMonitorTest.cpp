#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"
#include "support/SpinUntil.h"

#include <QDBusConnection>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// The accessibility bus's status object, as the bus launcher exports it.
class FakeAccessibilityStatus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setEnabled)

public:
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_enabled = false;
};

// A private bus of its own, so switching accessibility off here touches no other test.
class AccessibilityPermissionMonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        ASSERT_TRUE(test::spinUntil([&] { return m_daemon.canReadLine(); }, 10s));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("a11y-service")));
        m_client
            = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("a11y-client")));
        ASSERT_TRUE(m_service->isConnected() && m_client->isConnected());
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.a11y.Bus")));
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/a11y/bus"), &m_status,
                                              QDBusConnection::ExportAllProperties));
        Scheduler::setShared(&m_clock);
    }
    void TearDown() override
    {
        Scheduler::setShared(nullptr);
        m_service.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y-client"));
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }

    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_service;
    std::unique_ptr<QDBusConnection> m_client;
    FakeAccessibilityStatus m_status;
    ManualScheduler m_clock;
};

TEST_F(AccessibilityPermissionMonitorTest, PollsWhileOffAndStopsOnceTheBusTurnsAccessibilityOn)
{
    Mac_AccessibilityPermissionMonitor monitor(*m_client);
    QList<Mac_AccessibilityPermissionMonitor::Status> changes;
    QObject::connect(&monitor, &Mac_AccessibilityPermissionMonitor::statusChanged,
                     [&](auto status) { changes.append(status); });

    monitor.startPolling();
    monitor.startPolling();
    EXPECT_EQ(m_clock.pendingCount(), 1) << "a second start must not add a timer";
    m_clock.advance(1000ms);
    test::spinOnce();
    EXPECT_EQ(monitor.status(), Mac_AccessibilityPermissionMonitor::Status::notTrusted);
    EXPECT_TRUE(monitor.isPolling());

    m_status.setEnabled(true);
    m_clock.advance(1000ms);
    ASSERT_TRUE(
        test::spinUntil([&] { return monitor.status() == Mac_AccessibilityPermissionMonitor::Status::trusted; }));
    EXPECT_EQ(changes, QList{Mac_AccessibilityPermissionMonitor::Status::trusted});
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(AccessibilityPermissionMonitorTest, AMonitorStartedWhileOnNeverPollsOrReports)
{
    m_status.setEnabled(true);
    Mac_AccessibilityPermissionMonitor monitor(*m_client);
    ASSERT_TRUE(
        test::spinUntil([&] { return monitor.status() == Mac_AccessibilityPermissionMonitor::Status::trusted; }));
    int changes = 0;
    QObject::connect(&monitor, &Mac_AccessibilityPermissionMonitor::statusChanged, [&](auto) { ++changes; });
    monitor.startPolling();
    EXPECT_FALSE(monitor.isPolling());
    test::spinUntil([] { return false; }, 200ms);
    EXPECT_EQ(changes, 0);
}

TEST_F(AccessibilityPermissionMonitorTest, AGrantAfterALossIsHeard)
{
    using Status = Mac_AccessibilityPermissionMonitor::Status;
    m_status.setEnabled(true);
    Mac_AccessibilityPermissionMonitor monitor(*m_client);
    ASSERT_TRUE(test::spinUntil([&] { return monitor.status() == Status::trusted; }));
    QList<Status> changes;
    QObject::connect(&monitor, &Mac_AccessibilityPermissionMonitor::statusChanged,
                     [&](Status status) { changes.append(status); });

    // Started while the status it last saw is trusted: only the answer tells it to poll.
    m_status.setEnabled(false);
    monitor.startPolling();
    ASSERT_TRUE(test::spinUntil([&] { return monitor.status() == Status::notTrusted; }));
    EXPECT_TRUE(monitor.isPolling());
    EXPECT_EQ(m_clock.pendingCount(), 1);

    m_status.setEnabled(true);
    m_clock.advance(1000ms);
    ASSERT_TRUE(test::spinUntil([&] { return monitor.status() == Status::trusted; }));
    EXPECT_EQ(changes, (QList{Status::notTrusted, Status::trusted}));
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(AccessibilityPermissionMonitorTest, TurningAccessibilityOnSetsTheBusFlag)
{
    Mac_AccessibilityPermissionMonitor::openAccessibilitySettings(*m_client);
    EXPECT_TRUE(test::spinUntil([&] { return m_status.isEnabled(); }));
}

TEST_F(AccessibilityPermissionMonitorTest, NoAnswerReadsAsNotTrusted)
{
    m_status.setEnabled(true);
    ASSERT_TRUE(m_service->unregisterService(QStringLiteral("org.a11y.Bus")));
    Mac_AccessibilityPermissionMonitor monitor(*m_client);
    monitor.startPolling();
    m_clock.advance(1000ms);
    test::spinUntil([] { return false; }, 300ms);
    EXPECT_EQ(monitor.status(), Mac_AccessibilityPermissionMonitor::Status::notTrusted);
    EXPECT_TRUE(monitor.isPolling());
}

} // namespace

#include "AccessibilityPermissionMonitorTest.moc"
