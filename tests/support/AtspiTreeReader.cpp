/*
 * Walks and operates an application's accessibility tree through blocking AT-SPI calls on a D-Bus
 * connection. An object is addressed by its bus name and object path. objectsOf starts at the
 * registry's root, finds the application by name and follows GetChildren downwards, while describe
 * turns each such pair into an AtspiObject that the action, text and hit-test methods take back. A
 * call that fails or times out ends as an empty value, false or nullopt, so one silent object does
 * not stop a walk. offGuiThread runs such calls while the calling thread stays free to answer
 * them.
 */
#include "support/AtspiTreeReader.h"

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

namespace {

// Qt registers connections under this name for the whole process, and connectToBus hands back the
// existing one when the name is taken. Keep one reader alive at a time: a second would share the
// first one's connection, whatever address it was given.
const QString connectionName = QStringLiteral("atspi-reader");

// Waits up to five seconds for the answer. A failure comes back as a message of a type other than
// ReplyMessage, not as an exception, so callers check the type before they read arguments. The C++
// types in the list decide the D-Bus signature: an int goes out as i and a uint as u, so offsets
// and coordinate types must keep their distinct types.
QDBusMessage call(QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
                  const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

} // namespace

AtspiTreeReader::AtspiTreeReader(const QString &busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, connectionName))
{
}

AtspiTreeReader::~AtspiTreeReader()
{
    QDBusConnection::disconnectFromBus(connectionName);
}

QString AtspiTreeReader::accessibilityBusAddress()
{
    // Asked on the session bus, since the answer is the address a reader's constructor needs to
    // reach the separate accessibility bus.
    const QDBusMessage call
        = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                         QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return address.isValid() ? address.value() : QString();
}

// Only the first application of that name is walked, and no match gives an empty list. Each object
// visited costs five blocking calls, four in describe and one for its children, so limit bounds
// the running time as well as the size of the result.
QList<AtspiObject> AtspiTreeReader::objectsOf(const QString &applicationName, int limit)
{
    const QList<Reference> applications
        = children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
    for (const Reference &application : applications) {
        if (stringProperty(application, QStringLiteral("Name")) != applicationName)
            continue;
        QList<AtspiObject> seen;
        // Taken from the front and filled at the back, which gives the breadth-first order. The
        // string beside each reference is the name of its top-level window, empty for the windows
        // themselves.
        QList<std::pair<Reference, QString>> pending;
        for (const Reference &window : children(application))
            pending.append({window, QString()});
        while (!pending.isEmpty() && seen.size() < limit) {
            const auto [object, window] = pending.takeFirst();
            const AtspiObject described = describe(object, window);
            seen.append(described);
            // A window named "Letter" is queued with an empty string, so its children get
            // "Letter". They pass it on unchanged, and a button three levels down still carries
            // "Letter", not the name of a panel in between.
            const QString childWindow = window.isEmpty() ? described.name : window;
            for (const Reference &child : children(object))
                pending.append({child, childWindow});
        }
        return seen;
    }
    return {};
}

bool AtspiTreeReader::doAction(const AtspiObject &object)
{
    // Action indexes start at zero. The boolean in the reply is the application's own verdict, so
    // a call that was delivered can still give false.
    const QDBusMessage reply = call(m_bus, object.service, object.path, QStringLiteral("org.a11y.atspi.Action"),
                                    QStringLiteral("DoAction"), {0});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().toBool();
}

bool AtspiTreeReader::setTextContents(const AtspiObject &object, const QString &text)
{
    const QDBusMessage reply = call(m_bus, object.service, object.path, QStringLiteral("org.a11y.atspi.EditableText"),
                                    QStringLiteral("SetTextContents"), {text});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().toBool();
}

std::optional<QRect> AtspiTreeReader::characterExtents(const QString &service, const QString &path, int offset,
                                                       uint coordinates)
{
    const QDBusMessage reply = call(m_bus, service, path, QStringLiteral("org.a11y.atspi.Text"),
                                    QStringLiteral("GetCharacterExtents"), {offset, coordinates});
    const QVariantList values = reply.arguments();
    // GetCharacterExtents answers with four separate integers, while GetExtents packs its four
    // into one structure; hence the count check here and the QDBusArgument there.
    if (reply.type() != QDBusMessage::ReplyMessage || values.size() != 4)
        return std::nullopt;
    return QRect(values.at(0).toInt(), values.at(1).toInt(), values.at(2).toInt(), values.at(3).toInt());
}

std::optional<QRect> AtspiTreeReader::extents(const QString &service, const QString &path, uint coordinates)
{
    const QDBusMessage reply = call(m_bus, service, path, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {coordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The argument has to be const: on a const QDBusArgument, beginStructure and endStructure
    // read, while their non-const overloads write. The same holds for the other structures and the
    // array read in this class.
    const QDBusArgument box = reply.arguments().first().value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

std::optional<AtspiObject> AtspiTreeReader::accessibleAtPoint(const AtspiObject &within, const QPoint &point,
                                                              uint coordinates)
{
    const QDBusMessage reply = call(m_bus, within.service, within.path, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetAccessibleAtPoint"), {point.x(), point.y(), coordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument reference = reply.arguments().first().value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> service >> path;
    reference.endStructure();
    // A reply that found nothing still holds a reference, one with AT-SPI's reserved null path, so
    // it becomes nullopt before describe would query it.
    if (path.path() == QLatin1String("/org/a11y/atspi/null"))
        return std::nullopt;
    // The window is passed down as in objectsOf: an object without a window name is taken to be
    // the window itself, and its own name is used.
    return describe({service, path.path()}, within.window.isEmpty() ? within.name : within.window);
}

std::optional<int> AtspiTreeReader::offsetAtPoint(const AtspiObject &text, const QPoint &point, uint coordinates)
{
    const QDBusMessage reply = call(m_bus, text.service, text.path, QStringLiteral("org.a11y.atspi.Text"),
                                    QStringLiteral("GetOffsetAtPoint"), {point.x(), point.y(), coordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().toInt();
}

std::optional<AtspiObject> AtspiTreeReader::parent(const QString &service, const QString &path)
{
    const QDBusMessage reply
        = call(m_bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
               {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Parent")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps the value in a variant, so the reference has to be taken out of the
    // QDBusVariant before its structure can be read.
    const QDBusArgument reference = reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString parentService;
    QDBusObjectPath parentPath;
    reference.beginStructure();
    reference >> parentService >> parentPath;
    reference.endStructure();
    if (parentService.isEmpty())
        return std::nullopt;
    // The window stays empty, as one step upwards does not tell which top-level window the parent
    // lies in.
    return describe({parentService, parentPath.path()}, QString());
}

// A failed call and an object without children both give an empty list, so callers cannot tell
// them apart.
QList<AtspiTreeReader::Reference> AtspiTreeReader::children(const Reference &object)
{
    const QDBusMessage reply = call(m_bus, object.service, object.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                    QStringLiteral("GetChildren"));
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

QString AtspiTreeReader::stringProperty(const Reference &object, const QString &property)
{
    const QDBusMessage reply
        = call(m_bus, object.service, object.path, QStringLiteral("org.freedesktop.DBus.Properties"),
               QStringLiteral("Get"), {QStringLiteral("org.a11y.atspi.Accessible"), property});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// Fields whose call fails keep their defaults: empty strings, role 0 and not focusable. An object
// that vanishes during a walk therefore still yields an entry.
AtspiObject AtspiTreeReader::describe(const Reference &object, const QString &window)
{
    AtspiObject seen;
    seen.service = object.service;
    seen.path = object.path;
    seen.window = window;
    seen.name = stringProperty(object, QStringLiteral("Name"));
    seen.description = stringProperty(object, QStringLiteral("Description"));
    const QDBusMessage role = call(m_bus, object.service, object.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                   QStringLiteral("GetRole"));
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
        seen.role = role.arguments().first().toUInt();
    const QDBusMessage state = call(m_bus, object.service, object.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                    QStringLiteral("GetState"));
    if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
        // The state set arrives as an array of 32-bit words, lowest states first. Focusable is
        // state 11, so it lies in the first word under the mask 1u << 11, which is 2048. An empty
        // array counts as not focusable.
        const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().first());
        seen.isFocusable = !words.isEmpty() && (words.first() & (1u << focusableState));
    }
    return seen;
}

// The result tells whether work ended within the timeout, but the function returns only once work
// has ended in either case. The flag is atomic because the worker sets it while this thread polls
// it.
bool offGuiThread(const std::function<void()> &work, std::chrono::milliseconds timeout)
{
    std::atomic<bool> done = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        work();
        done = true;
    }));
    thread->start();
    const bool finished = spinUntil([&] { return done.load(); }, timeout);
    // The thread's lambda refers to work and done, so it must not outlive this call. Qt also
    // aborts when a QThread is destroyed while running, which the unique_ptr would otherwise do
    // after a time-out.
    thread->wait();
    return finished;
}

} // namespace quillbox::test
