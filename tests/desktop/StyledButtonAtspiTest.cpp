#include "Quillbox/design/ButtonLabel.h"
#include "Quillbox/design/Mac_GlassButtonStyle.h"
#include "Quillbox/design/Mac_IconButtonStyle.h"
#include "Quillbox/design/StyledButton.h"
#include "support/SpinUntil.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QHBoxLayout>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

// AT-SPI's role and state numbers, as its D-Bus interface defines them.
constexpr uint pushButtonRole = 43;
constexpr uint focusableState = 11;

struct Reference {
    QString service;
    QString path;
};

// What a screen reader finds of one object.
struct SeenObject {
    QString name;
    uint role = 0;
    bool isFocusable = false;
};

// Reads the accessibility tree over the AT-SPI bus, as a screen reader does: the application with the
// display name, then everything below it. Blocking D-Bus calls, so it runs off the GUI thread, which
// answers them.
class AtspiReader
{
public:
    explicit AtspiReader(const QString &busAddress)
        : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("atspi-reader")))
    {
    }
    ~AtspiReader() { QDBusConnection::disconnectFromBus(QStringLiteral("atspi-reader")); }

    QList<SeenObject> objectsOf(const QString &applicationName)
    {
        const QList<Reference> applications
            = children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
        for (const Reference &application : applications) {
            if (name(application) != applicationName)
                continue;
            QList<SeenObject> seen;
            QList<Reference> pending = children(application);
            while (!pending.isEmpty() && seen.size() < 200) {
                const Reference object = pending.takeFirst();
                seen.append(describe(object));
                pending.append(children(object));
            }
            return seen;
        }
        return {};
    }

private:
    QDBusMessage call(const Reference &object, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, 5000);
    }

    QList<Reference> children(const Reference &object)
    {
        const QDBusMessage reply
            = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        QList<Reference> found;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return found;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            found.append({service, path.path()});
        }
        list.endArray();
        return found;
    }

    QString name(const Reference &object)
    {
        const QDBusMessage reply
            = call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    SeenObject describe(const Reference &object)
    {
        SeenObject seen;
        seen.name = name(object);
        const QDBusMessage role = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
            seen.role = role.arguments().first().toUInt();
        const QDBusMessage state
            = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
            const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().first());
            seen.isFocusable = !words.isEmpty() && (words.first() & (1u << focusableState));
        }
        return seen;
    }

    QDBusConnection m_bus;
};

QString accessibilityBusAddress()
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return address.isValid() ? address.value() : QString();
}

} // namespace

TEST(StyledButtonOverAtspi, AScreenReaderFindsEachButtonByItsNameAndCanFocusIt)
{
    const QString applicationName = QStringLiteral("quillbox-buttons-%1").arg(QCoreApplication::applicationPid());
    // The root of the application's tree carries this name.
    QCoreApplication::setApplicationName(applicationName);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(new StyledButton(
        Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14},
                             Mac_GlassButtonVariant::defaultVariant),
        ButtonLabel().symbol(QStringLiteral("clipboard")).text(QStringLiteral("Paste"))));
    auto *close = new StyledButton(Mac_IconButtonStyle({.size = 28, .cornerRadius = 6, .iconSize = 14}),
                                   ButtonLabel().symbol(QStringLiteral("xmark")));
    close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(close);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    const QString address = accessibilityBusAddress();
    ASSERT_FALSE(address.isEmpty());
    std::atomic<bool> done = false;
    QList<SeenObject> seen;
    // Connected here and used from the reading thread: QtDBus connections may be shared that way.
    AtspiReader atspi(address);
    std::unique_ptr<QThread> reader(QThread::create([&] {
        // The application registers with the registry shortly after it starts.
        for (int attempt = 0; attempt < 50 && seen.isEmpty(); ++attempt) {
            seen = atspi.objectsOf(applicationName);
            if (seen.isEmpty())
                QThread::msleep(100);
        }
        done = true;
    }));
    reader->start();
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, 30s));
    reader->wait();

    const auto find = [&seen](const QString &name) -> std::optional<SeenObject> {
        for (const SeenObject &object : seen) {
            if (object.name == name)
                return object;
        }
        return std::nullopt;
    };
    for (const QString &name : {QStringLiteral("Paste"), QStringLiteral("Close")}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<SeenObject> button = find(name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role, pushButtonRole);
        EXPECT_TRUE(button->isFocusable);
    }
}
