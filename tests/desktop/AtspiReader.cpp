/*
 * Reads an application's accessibility tree with blocking D-Bus calls. objectsOf starts at the
 * registry's root, picks the application by name and visits its objects through children and
 * describe, whose requests go out through call. readFromAnotherThread wraps this for a process
 * that reads its own application: it finds the bus address, runs the walk on a worker thread and
 * keeps the calling thread spinning meanwhile. Failed calls yield empty or default values rather
 * than errors.
 */
#include "AtspiReader.h"

#include "support/SpinUntil.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QThread>

#include <atomic>
#include <memory>

namespace quillbox::test {

using namespace std::chrono_literals;

// The connection name is process-wide: connecting again under it returns the existing connection,
// so two readers alive at once would share one, and the first destroyed would drop the name.
AtspiReader::AtspiReader(const QString &busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("atspi-reader")))
{
}

AtspiReader::~AtspiReader()
{
    // m_bus still holds a reference, so the connection is let go when that member is destroyed,
    // after this body.
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-reader"));
}

QList<SeenObject> AtspiReader::objectsOf(const QString &applicationName)
{
    const QList<AtspiReference> applications
        = children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    for (const AtspiReference &application : applications) {
        if (name(application) != applicationName)
            continue;
        QList<SeenObject> seen;
        QList<AtspiReference> pending = children(application);
        // Taking from the front and appending at the back visits the tree level by level. The
        // limit of 200 objects also bounds the time, as an object costs four calls: name, role,
        // state and children.
        while (!pending.isEmpty() && seen.size() < 200) {
            const AtspiReference object = pending.takeFirst();
            seen.append(describe(object));
            pending.append(children(object));
        }
        return seen;
    }
    return {};
}

QDBusMessage AtspiReader::call(const AtspiReference &object, const QString &interface, const QString &method,
                               const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return m_bus.call(message, QDBus::Block, 5000);
}

QList<AtspiReference> AtspiReader::children(const AtspiReference &object)
{
    const QDBusMessage reply = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    QList<AtspiReference> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    // The reply is an array of structures of service and path, which has to be read in exactly
    // this nesting and order.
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

QString AtspiReader::name(const AtspiReference &object)
{
    const QDBusMessage reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the property in a D-Bus variant, which has to be opened before the string can be
    // read.
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

SeenObject AtspiReader::describe(const AtspiReference &object)
{
    SeenObject seen;
    seen.name = name(object);
    const QDBusMessage role = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
        seen.role = role.arguments().first().toUInt();
    const QDBusMessage state = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
    if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
        const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().first());
        // States are bits spread over 32-bit words. focusableState is 11, so it sits in the first
        // word under the mask 1 << 11 = 2048.
        seen.isFocusable = !words.isEmpty() && (words.first() & (1u << focusableState));
    }
    return seen;
}

QString AtspiReader::accessibilityBusAddress()
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return address.isValid() ? address.value() : QString();
}

QList<SeenObject> AtspiReader::readFromAnotherThread(const QString &applicationName)
{
    const QString address = accessibilityBusAddress();
    if (address.isEmpty())
        return {};
    std::atomic<bool> done = false;
    QList<SeenObject> seen;
    // Connected here and used from the reading thread: QtDBus connections may be shared that way.
    AtspiReader atspi(address);
    // The lambda works on locals of this function by reference, so the thread must have ended
    // before the function returns. seen is not atomic: this thread reads it only after wait().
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
    // Keeps this thread handling events, since calls into its own application are answered here;
    // going straight to wait() would leave them unanswered until they time out.
    spinUntil([&] { return done.load(); }, 30s);
    reader->wait();
    return seen;
}

std::optional<SeenObject> AtspiReader::find(const QList<SeenObject> &seen, const QString &name)
{
    for (const SeenObject &object : seen) {
        if (object.name == name)
            return object;
    }
    return std::nullopt;
}

} // namespace quillbox::test
