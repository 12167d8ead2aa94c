// The portal's Screenshot as a desktop answers it: a portal of the test's own on a private bus.
#include "Quillbox/platform/capture/PortalScreenshot.h"
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace quillbox {
namespace {

using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A session bus of the test's own, which starts no service on demand: the desktop's real portal never
// answers here.
class PrivateBus
{
public:
    PrivateBus()
    {
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (config.open(QIODevice::WriteOnly))
            config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        // Closing writes the file out, which the daemon is about to read.
        config.close();
        // Without forking, the daemon stays the direct child of this QProcess, so kill() in the
        // destructor ends it; its address is the line it prints.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(10'000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process. Ending them here lets the next test,
    // which builds a bus of its own, use "caller" and "portal" again instead of being given a
    // connection to a dead bus.
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // A new connection to the bus under that name, which disconnect ends.
    QDBusConnection connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }
    void disconnect(const QString &name) { QDBusConnection::disconnectFromBus(name); }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// The desktop's portal: answers Screenshot with the request object the caller's token names, then does
// what the case says.
class FakePortal : public QDBusVirtualObject
{
public:
    // Given the request's object and the options of the call, once the call has come.
    std::function<void(const QString &request)> afterReply;
    // Runs before the method call is answered, so a Response sent from here overtakes the reply
    // and the caller must already be listening for it.
    std::function<void(const QString &request)> beforeReply;
    QVariantMap options;

    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
        // The object comes first, so that whoever sees the name on the bus also finds something to
        // answer there.
        m_bus.registerVirtualObject(portalPath, this);
        m_bus.registerService(portalService);
    }

    QString introspect(const QString &) const override { return {}; }

    // Anything but a Screenshot call with two arguments is left to Qt. The order after that
    // matters: beforeReply, the reply, then afterReply, so a case can put its Response on either
    // side of the reply.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot")
            || message.member() != QLatin1String("Screenshot") || message.arguments().size() != 2)
            return false;
        options = qdbus_cast<QVariantMap>(message.arguments().at(1));
        // The request path follows from the caller's unique name and its token: ":1.42" with the
        // token "abc" becomes /org/freedesktop/portal/desktop/request/1_42/abc. A caller can work
        // it out ahead of the reply and subscribe in time.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(portalPath, sender, options.value(QStringLiteral("handle_token")).toString());
        if (beforeReply)
            beforeReply(request);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (afterReply)
            afterReply(request);
        return true;
    }

    // The portal's answer on the request's object.
    void respond(const QString &request, uint response, const QVariantMap &results)
    {
        // The signal is addressed to no one in particular and bears the unique name of the sending
        // connection, by which an impostor's answer can be told from the portal's. The response
        // must stay a uint, since its type goes into the signal's signature.
        QDBusMessage signal = QDBusMessage::createSignal(request, requestInterface, QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
};

class PortalScreenshotTest : public testing::Test
{
protected:
    PortalScreenshotTest()
    {
        // Red on the left half and blue on the right, so that a mirrored, cropped or blank result
        // shows. PNG loses nothing, so the colours can be compared exactly.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int x = 20; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
                picture.setPixelColor(x, y, Qt::blue);
        picture.save(picturePath());
    }

    QString picturePath() const { return m_folder.filePath(QStringLiteral("Screenshot.png")); }
    QVariantMap taken() const { return {{QStringLiteral("uri"), QUrl::fromLocalFile(picturePath()).toString()}}; }

    PortalScreenshot::Result take()
    {
        PortalScreenshot screenshot(caller);
        std::optional<PortalScreenshot::Result> result;
        // The lambda is kept in a variable because the coroutine goes on using its captures after
        // the call returns, and the closure must still exist then. The event loop has to spin
        // meanwhile: the caller and the fake portal live on this same thread.
        auto run = [&]() -> QCoro::Task<> { result = co_await screenshot.take(); };
        auto task = run();
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 10s));
        return result.value_or(PortalScreenshot::Result{});
    }

    QTemporaryDir m_folder;
    PrivateBus bus;
    QDBusConnection caller = bus.connect(QStringLiteral("caller"));
};

TEST_F(PortalScreenshotTest, ThePortalsPictureComesBackAndItsRefusalsEndAsCancelled)
{
    using Outcome = PortalScreenshot::Outcome;
    struct Case {
        const char *name;
        // What the portal does once it has replied; or before, for the answers that come that early.
        std::function<void(FakePortal &, const QString &request)> afterReply;
        std::function<void(FakePortal &, const QString &request)> beforeReply;
        Outcome outcome;
    };
    const QVariantMap picture = taken();
    // Only response 0 with a readable image file gives a picture here. Responses 1 and 2 and a
    // useless address all end as cancelled, not as unavailable, which stands for a bus without a
    // portal.
    const Case cases[] = {
        {"taken",
         [&](FakePortal &portal, const QString &request) { portal.respond(request, 0, picture); },
         {},
         Outcome::taken},
        {"answered before the reply",
         {},
         [&](FakePortal &portal, const QString &request) { portal.respond(request, 0, picture); },
         Outcome::taken},
        {"cancelled by the user",
         [](FakePortal &portal, const QString &request) { portal.respond(request, 1, {}); },
         {},
         Outcome::cancelled},
        {"refused by the desktop",
         [](FakePortal &portal, const QString &request) { portal.respond(request, 2, {}); },
         {},
         Outcome::cancelled},
        {"a picture that is no image",
         [](FakePortal &portal, const QString &request) {
             // This file exists and can be read, but holds text, so it is the decoding that has to
             // fail.
             portal.respond(request, 0, {{QStringLiteral("uri"), QStringLiteral("file:///proc/self/status")}});
         },
         {},
         Outcome::cancelled},
        {"a picture elsewhere than a file",
         [](FakePortal &portal, const QString &request) {
             portal.respond(request, 0, {{QStringLiteral("uri"), QStringLiteral("https://example.com/shot.png")}});
         },
         {},
         Outcome::cancelled},
    };
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePortal portal(portalBus);
        // The hooks hold references to this case and this portal; both outlive take(), which waits
        // for the result.
        portal.afterReply = [&](const QString &request) {
            if (c.afterReply)
                c.afterReply(portal, request);
        };
        portal.beforeReply = [&](const QString &request) {
            if (c.beforeReply)
                c.beforeReply(portal, request);
        };
        const PortalScreenshot::Result result = take();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(portal.options.value(QStringLiteral("interactive")), QVariant(true)) << "the desktop's picker";
        if (c.outcome == Outcome::taken) {
            ASSERT_EQ(result.image.size(), QSize(40, 20));
            EXPECT_EQ(result.image.pixelColor(5, 5), QColor(Qt::red));
            EXPECT_EQ(result.image.pixelColor(35, 5), QColor(Qt::blue));
        } else {
            EXPECT_TRUE(result.image.isNull());
        }
        // All cases share one connection, so the path is freed for the next FakePortal to
        // register.
        portalBus.unregisterObject(portalPath);
    }
}

TEST_F(PortalScreenshotTest, NoPortalOnTheBusLeavesTheCaptureToTheProgram)
{
    EXPECT_EQ(take().outcome, PortalScreenshot::Outcome::unavailable);
}

// Another program on the bus cannot hand a picture over in the portal's name, and a portal that goes
// away without answering ends the request.
TEST_F(PortalScreenshotTest, OnlyThePortalsOwnAnswerCountsAndAPortalGoneEndsTheRequest)
{
    {
        FakePortal portal(bus.connect(QStringLiteral("portal")));
        QDBusConnection impostorBus = bus.connect(QStringLiteral("impostor"));
        // Made second, its request for the portal's name fails, so it can only speak from its own
        // connection.
        FakePortal impostor(impostorBus);
        const QVariantMap picture = taken();
        portal.afterReply = [&](const QString &request) {
            impostor.respond(request, 0, picture);
            // Answered once the bus has passed the impostor's signal on: it reaches the caller first.
            impostorBus.interface()->isServiceRegistered(portalService);
            portal.respond(request, 1, {});
        };
        const PortalScreenshot::Result result = take();
        EXPECT_EQ(result.outcome, PortalScreenshot::Outcome::cancelled);
        EXPECT_TRUE(result.image.isNull());
    }
    // The block has already destroyed the first portal with its copy of the connection. Ending the
    // connection gives up the name, which the next portal needs to own.
    bus.disconnect(QStringLiteral("portal"));
    QDBusConnection leaving = bus.connect(QStringLiteral("portal again"));
    FakePortal portal(leaving);
    // The call gets its reply but no Response ever follows. Losing the name has to end the wait,
    // or take() fails after its 10 seconds.
    portal.afterReply = [&](const QString &) { leaving.unregisterService(portalService); };
    EXPECT_EQ(take().outcome, PortalScreenshot::Outcome::cancelled);
}

} // namespace
} // namespace quillbox
