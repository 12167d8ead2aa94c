/*
 * Checks the Wayland session from the outside: keys sent through the compositor, the window
 * manager behind the X display, and the desktop portal over D-Bus. The keyboard and X tests
 * compare what a helper program prints with what is expected. The portal tests first tell the
 * tests' backend how to behave, then call the real portal interface and compare its answer. They
 * are skipped when the session was started without that backend. A screenshot's outcome arrives as
 * a signal, so the listener has to exist before the request is sent.
 */
#include "support/CompositorKeyboard.h"
#include "support/NativeWaylandWindow.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// These run inside scripts/headless-desktop --wayland; they pin down what the Wayland desktop tests of
// every folder rely on: the compositor's keyboard, Xwayland and the portal with the tests' backend.

namespace {

using namespace quillbox::test;

// Asks the portal for an interface's version. Callers look only at the type of the message that
// comes back: a reply means the interface is offered, an error that it is not.
QDBusMessage portalProperty(const QString &interface)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    return QDBusConnection::sessionBus().call(get, QDBus::Block, 10000);
}

// The portal's answer to one request, as its Response signal brings it.
class PortalResponse : public QObject
{
    Q_OBJECT

public:
    // Subscribes to one request path, so it must be built before the call that makes the request;
    // a signal sent earlier would be missed.
    explicit PortalResponse(const QString &path)
    {
        // The slot is named by a string and found through the meta-object, so a change to the
        // parameters of take must be repeated here.
        QDBusConnection::sessionBus().connect(QStringLiteral("org.freedesktop.portal.Desktop"), path,
                                              QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Response"), this, SLOT(take(uint, QVariantMap)));
    }
    // Empty until the signal arrives, which tells "no answer yet" apart from response 0.
    std::optional<uint> response;
    QVariantMap results;

private Q_SLOTS:
    void take(uint code, const QVariantMap &values)
    {
        response = code;
        results = values;
    }
};

} // namespace

TEST(WaylandSession, TheCompositorsKeysReachANativeWaylandWindow)
{
    CompositorKeyboard keyboard;
    ASSERT_TRUE(keyboard.isReady()) << keyboard.error().toStdString();
    NativeWaylandWindow window(QStringLiteral("Native fixture"));
    ASSERT_TRUE(spinUntil([&] { return window.printed(QStringLiteral("ready wayland")); }))
        << window.output().toStdString();
    // The key goes to whichever window has the focus, so pressing before this line is printed
    // could miss the fixture.
    ASSERT_TRUE(spinUntil([&] { return window.printed(QStringLiteral("focus in")); })) << window.output().toStdString();
    ASSERT_TRUE(keyboard.press(QStringLiteral("shift+alt+t"))) << keyboard.error().toStdString();
    EXPECT_TRUE(spinUntil([&] { return window.printed(QStringLiteral("key T")); })) << window.output().toStdString();
}

// The X display is mutter's Xwayland: mutter manages its windows.
TEST(WaylandSession, MutterManagesTheXDisplay)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    const std::optional<QString> check
        = toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    ASSERT_TRUE(check.has_value());
    // xprop prints a line such as "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x200001"; the
    // part after the hash, trimmed, is the window id for the second call.
    const QString manager = check->section(QLatin1Char('#'), 1).trimmed();
    const std::optional<QString> name
        = toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), manager, QStringLiteral("_NET_WM_NAME")});
    ASSERT_TRUE(name.has_value());
    // xprop puts string values in quotes, so the quotes are part of the comparison.
    EXPECT_TRUE(name->endsWith(QStringLiteral("\"Mutter\""))) << name->toStdString();
}

TEST(WaylandSession, ThePortalOffersGlobalShortcutsOnlyWhileTheBackendDoes)
{
    if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
        GTEST_SKIP() << "started without --portal-backend";
    ASSERT_TRUE(TestPortalControl::setGlobalShortcutsOffered(false));
    EXPECT_EQ(portalProperty(QStringLiteral("org.freedesktop.portal.GlobalShortcuts")).type(),
              QDBusMessage::ErrorMessage);
    // Screenshot still answers while GlobalShortcuts does not, which shows that the error above
    // comes from the switched-off interface and not from a portal that is down.
    EXPECT_EQ(portalProperty(QStringLiteral("org.freedesktop.portal.Screenshot")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(TestPortalControl::setGlobalShortcutsOffered(true));
    EXPECT_EQ(portalProperty(QStringLiteral("org.freedesktop.portal.GlobalShortcuts")).type(),
              QDBusMessage::ReplyMessage);
}

TEST(WaylandSession, AScreenshotGivesThePictureTheTestNamedOrItsRefusal)
{
    if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
        GTEST_SKIP() << "started without --portal-backend";
    // The requests counted at the end must be this test's own, hence the reset.
    ASSERT_TRUE(TestPortalControl::reset());
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("shot.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    struct Case {
        QString result;
        uint response;
        QString uri;
    };
    // A file path makes the backend answer 0 with that file's URI; the two words make it answer 1
    // and 2 without a URI.
    const Case cases[] = {
        {picture, 0, QUrl::fromLocalFile(picture).toString()},
        {QStringLiteral("cancel"), 1, {}},
        {QStringLiteral("refuse"), 2, {}},
    };
    int token = 0;
    for (const Case &expected : cases) {
        SCOPED_TRACE(expected.result.toStdString());
        ASSERT_TRUE(TestPortalControl::setScreenshotResult(expected.result));
        // The request's path is known before the call, so its answer cannot come first.
        const QString handle = QStringLiteral("quillbox_test%1").arg(++token);
        // The bus name without its colon and with underscores for dots is part of the request
        // path: ":1.42" becomes "1_42", so the first path ends in "1_42/quillbox_test1".
        const QString sender
            = QDBusConnection::sessionBus().baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        PortalResponse answer(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handle));
        QDBusMessage screenshot = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
        screenshot << QString()
                   << QVariantMap{{QStringLiteral("handle_token"), handle}, {QStringLiteral("interactive"), true}};
        const QDBusMessage reply = QDBusConnection::sessionBus().call(screenshot, QDBus::Block, 10000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The method reply only says that the request was accepted; the outcome comes with the
        // signal, which needs the event loop to run.
        ASSERT_TRUE(spinUntil([&] { return answer.response.has_value(); }));
        EXPECT_EQ(*answer.response, expected.response);
        // A missing "uri" reads as an empty string, which is what the two cases without a picture
        // expect.
        EXPECT_EQ(answer.results.value(QStringLiteral("uri")).toString(), expected.uri);
    }
    const QList<QVariantMap> requests = TestPortalControl::screenshotRequests();
    // One request for each case, refused ones included.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests.constFirst().value(QStringLiteral("interactive")).toBool())
        << QDebug::toString(requests.constFirst()).toStdString();
}

#include "WaylandSessionTest.moc"
