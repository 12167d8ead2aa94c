// The tray icon where a StatusNotifierItem host runs (KDE Plasma, GNOME with an AppIndicator
// extension), in the Wayland session: a watcher of the test's own on the session bus stands in for the
// desktop's, and it sees the icon register with its artwork and tooltip, and a click on it open the popup.
#include "support/ProgramLaunch.h"
#include "support/ProgramOnDesktop.h"
#include "support/SpinUntil.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace quillbox::test;
using namespace std::chrono_literals;

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The desktop's StatusNotifierWatcher with its host: it takes the items that register and says a host shows
// them, as a tray that understands the protocol does.
class StatusNotifierWatcher : public QDBusVirtualObject
{
public:
    StatusNotifierWatcher()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_registered = bus.registerVirtualObject(watcherPath, this) && bus.registerService(watcherService);
    }
    ~StatusNotifierWatcher() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(watcherService);
        bus.unregisterObject(watcherPath);
    }

    bool isRegistered() const { return m_registered; }
    // The items registered so far: each a service name (with its object at /StatusNotifierItem) or an
    // object path on the caller's connection.
    const QStringList &items() const { return m_items; }
    // The connection each item registered from.
    const QStringList &senders() const { return m_senders; }

    QString introspect(const QString &) const override
    {
        return QStringLiteral(R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface>
)");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == watcherService && message.member() == QLatin1String("RegisterStatusNotifierItem")
            && arguments.size() == 1) {
            m_items.append(arguments.first().toString());
            m_senders.append(message.service());
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == watcherService && message.member() == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == propertiesInterface && message.member() == QLatin1String("Get")
            && arguments.size() == 2) {
            const QVariant value = property(arguments.at(1).toString());
            connection.send(value.isValid()
                                ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                                : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                           arguments.at(1).toString()));
            return true;
        }
        if (message.interface() == propertiesInterface && message.member() == QLatin1String("GetAll")) {
            QVariantMap all;
            for (const char *name :
                 {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion"})
                all.insert(QString::fromLatin1(name), property(QString::fromLatin1(name)));
            connection.send(message.createReply(all));
            return true;
        }
        return false;
    }

private:
    QVariant property(const QString &name) const
    {
        if (name == QLatin1String("RegisteredStatusNotifierItems"))
            return m_items;
        if (name == QLatin1String("IsStatusNotifierHostRegistered"))
            return true;
        if (name == QLatin1String("ProtocolVersion"))
            return 0;
        return {};
    }

    bool m_registered = false;
    QStringList m_items;
    QStringList m_senders;
};

// One of the item's properties, as a host reads it.
QVariant itemProperty(const QString &service, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, itemPath, propertiesInterface, QStringLiteral("Get"));
    get << itemInterface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The largest picture of an IconPixmap (a(iiay): width, height, ARGB32 in network byte order).
QImage largestPixmap(const QVariant &value)
{
    QImage largest;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        if (width <= largest.width() || width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
            continue;
        QImage image(width, height, QImage::Format_ARGB32);
        const auto *pixel = reinterpret_cast<const uchar *>(bytes.constData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += 4)
                image.setPixel(x, y, qRgba(pixel[1], pixel[2], pixel[3], pixel[0]));
        largest = image;
    }
    argument.endArray();
    return largest;
}

void activate(const QString &service)
{
    QDBusMessage click = QDBusMessage::createMethodCall(service, itemPath, itemInterface, QStringLiteral("Activate"));
    click << 1900 << 10;
    QDBusConnection::sessionBus().call(click, QDBus::Block, 10'000);
}

TEST(StatusNotifierTrayTest, TheIconRegistersWithTheHostWithItsArtworkAndAClickOpensThePopup)
{
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.isRegistered());
    ProgramLaunch program(QStringLiteral(QUILLBOX_PROGRAM), {});
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 60s)) << program.output().toStdString();
    ASSERT_EQ(watcher.items().size(), 1);
    const QString item = watcher.items().first();

    EXPECT_EQ(itemProperty(item, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // The tooltip: icon name, icon pixmaps, title, text.
    const QDBusArgument tooltip = itemProperty(item, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName;
    QString title;
    tooltip.beginStructure();
    tooltip >> iconName;
    tooltip.beginArray();
    while (!tooltip.atEnd()) {
        tooltip.beginStructure();
        int width = 0;
        int height = 0;
        QByteArray bytes;
        tooltip >> width >> height >> bytes;
        tooltip.endStructure();
    }
    tooltip.endArray();
    tooltip >> title;
    tooltip.endStructure();
    EXPECT_EQ(title, QStringLiteral("Quillbox"));

    // The program's tray artwork, 16 points high, with its ink on a clear ground.
    const QImage icon = largestPixmap(itemProperty(item, QStringLiteral("IconPixmap")));
    ASSERT_FALSE(icon.isNull()) << "no picture for the host to show";
    EXPECT_GE(icon.height(), 16);
    int inked = 0;
    int clear = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            (qAlpha(icon.pixel(x, y)) > 128 ? inked : clear) += 1;
    EXPECT_GT(inked, icon.width()) << "the artwork is drawn";
    EXPECT_GT(clear, icon.width()) << "around it the host's panel shows";
    const QString folder = QStringLiteral(QUILLBOX_SCREENSHOT_DIR "/app");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(icon.save(folder + QStringLiteral("/tray-status-notifier-icon.png")));

    // A click on the icon in the host's panel opens the popup; a second closes it.
    activate(item);
    EXPECT_TRUE(spinUntil([&] { return popupIsMapped(program.processId()); }, 30s)) << program.output().toStdString();
    activate(item);
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(program.processId()); }, 30s));
}

} // namespace
} // namespace quillbox
