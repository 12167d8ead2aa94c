#include "support/SpinUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// These run inside scripts/headless-desktop; they pin down what the desktop tests of every
// folder rely on.

TEST(HeadlessDesktop, AccessibilityBusAnswersAndIsEnabled)
{
    QDBusConnection session = QDBusConnection::sessionBus();
    ASSERT_TRUE(session.isConnected()) << "no private session bus";

    // Plain calls rather than QDBusInterface, whose introspected meta-object the session bus keeps past
    // the end of the process once the accessibility bridge shares the bus.
    QDBusMessage isEnabled
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    isEnabled << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusReply<QDBusVariant> enabled = session.call(isEnabled);
    ASSERT_TRUE(enabled.isValid()) << enabled.error().message().toStdString();
    EXPECT_TRUE(enabled.value().variant().toBool());

    const QDBusReply<QString> address
        = session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();

    // A name of its own: Qt's accessibility bridge holds its connection to this bus as "a11y", and
    // disconnecting that name would take the bridge's away.
    const QString name = QStringLiteral("headless-desktop-test-a11y");
    QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), name);
    ASSERT_TRUE(a11y.isConnected());
    // A call activates the registry on demand, as every AT-SPI client's first call does.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    const QDBusMessage answer = a11y.call(ping, QDBus::Block, 5000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    QDBusConnection::disconnectFromBus(name);
}

TEST(HeadlessDesktop, AnXClientCanOpenAWindow)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(quillbox::test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    EXPECT_EQ(window.grab().size(), QSize(200, 120));
}

// The tray host, for the program's tray icon.
TEST(HeadlessDesktop, TheTrayHostTakesIcons)
{
    if (!qEnvironmentVariableIsSet("QUILLBOX_TRAY"))
        GTEST_SKIP() << "started without --tray";
    EXPECT_TRUE(quillbox::test::spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
}
