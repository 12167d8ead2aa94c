/*
 * Steers a test portal service over the session bus and reads back what it has recorded. Each
 * public function makes one blocking call through control(), then reduces the reply to a success
 * flag, a number or a list. Nothing is cached here, so the state lives in the service and lasts
 * between calls.
 */
#include "support/TestPortalControl.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace quillbox::test::TestPortalControl {

namespace {

QDBusMessage control(const QString &method, const QList<QVariant> &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.desktop.quillboxtest"), QStringLiteral("/org/quillbox/TestPortal"),
        QStringLiteral("org.quillbox.TestPortal"), method);
    message.setArguments(arguments);
    // QDBus::Block waits without running this process's event loop, so signals the call sets off
    // are handled only once the caller spins the loop. No reply within 15 seconds comes back as an
    // error message, which answered() turns into false.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 15000);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Keeps a failed call apart from a count of zero: a reply carrying 0 gives 0, while an error or a
// reply with no arguments gives -1.
int count(const QDBusMessage &reply)
{
    return answered(reply) && !reply.arguments().isEmpty() ? static_cast<int>(reply.arguments().constFirst().toUInt())
                                                           : -1;
}

} // namespace

bool setGlobalShortcutsOffered(bool offered)
{
    return answered(control(QStringLiteral("SetGlobalShortcutsOffered"), {offered}));
}

int activate(const QString &shortcutId)
{
    return count(control(QStringLiteral("Activate"), {shortcutId}));
}

int setTriggerDescription(const QString &shortcutId, const QString &trigger)
{
    return count(control(QStringLiteral("SetTriggerDescription"), {shortcutId, trigger}));
}

// An empty list can mean that nothing is bound or that the call failed; the two look the same to
// the caller.
QList<BoundShortcut> shortcuts()
{
    const QDBusMessage reply = control(QStringLiteral("Shortcuts"));
    QList<BoundShortcut> bound;
    if (!answered(reply) || reply.arguments().isEmpty())
        return bound;
    // Qt leaves an array of structures undecoded inside a QDBusArgument, so it is unpacked by hand
    // below.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        BoundShortcut shortcut;
        QDBusObjectPath session;
        list.beginStructure();
        // The order here must follow the fields as the service sends them, session path first,
        // whatever order BoundShortcut declares them in.
        list >> session >> shortcut.id >> shortcut.description >> shortcut.preferredTrigger
            >> shortcut.triggerDescription;
        list.endStructure();
        shortcut.session = session.path();
        bound.append(shortcut);
    }
    list.endArray();
    return bound;
}

bool setScreenshotResult(const QString &result)
{
    return answered(control(QStringLiteral("SetScreenshotResult"), {result}));
}

QList<QVariantMap> screenshotRequests()
{
    const QDBusMessage reply = control(QStringLiteral("ScreenshotRequests"));
    QList<QVariantMap> requests;
    if (!answered(reply) || reply.arguments().isEmpty())
        return requests;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QVariantMap options;
        // Each element is a whole dictionary that Qt can extract in one step, so no beginStructure
        // is needed as in shortcuts().
        list >> options;
        requests.append(options);
    }
    list.endArray();
    return requests;
}

bool reset()
{
    return answered(control(QStringLiteral("Reset")));
}

} // namespace quillbox::test::TestPortalControl
