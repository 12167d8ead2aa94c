#include "support/SpinUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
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

    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Status"), session);
    EXPECT_TRUE(status.property("IsEnabled").toBool());

    QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                       session);
    const QDBusReply<QString> address = bus.call(QStringLiteral("GetAddress"));
    ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();

    QDBusConnection a11y = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    ASSERT_TRUE(a11y.isConnected());
    // A call activates the registry on demand, as every AT-SPI client's first call does.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    const QDBusMessage answer = a11y.call(ping, QDBus::Block, 5000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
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
