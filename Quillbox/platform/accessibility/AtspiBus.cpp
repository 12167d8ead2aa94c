/*
 * Sends D-Bus calls to accessible objects and unpacks what they answer. A caller takes an Address
 * from addressOf, hands it to call, property or processId, awaits reply and reads the value with
 * first. From the pending call on, an empty optional passes through each step, so a caller may
 * test only the final value.
 */
#include "Quillbox/platform/accessibility/AtspiBus.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <atspi/atspi.h>

namespace quillbox {

std::optional<AtspiBus::Address> AtspiBus::addressOf(_AtspiAccessible *accessible)
{
    // An AtspiAccessible begins with its AtspiObject parent, which makes this cast valid; a null
    // pointer stays null and is caught below.
    const auto *object = reinterpret_cast<const AtspiObject *>(accessible);
    if (!object || !object->app || !object->app->bus_name || !object->path)
        return std::nullopt;
    return Address{QString::fromUtf8(object->app->bus_name), QString::fromUtf8(object->path)};
}

std::optional<QDBusPendingCall> AtspiBus::call(const Address &address, const QString &interface, const QString &method,
                                               const QVariantList &arguments)
{
    const std::optional<QDBusConnection> bus = AtspiSession::bus();
    if (!bus)
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(address.service, address.path, interface, method);
    message.setArguments(arguments);
    return bus->asyncCall(message, AtspiSession::callTimeout);
}

std::optional<QDBusPendingCall> AtspiBus::property(const Address &address, const QString &interface,
                                                   const QString &name)
{
    return call(address, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
}

std::optional<QDBusPendingCall> AtspiBus::processId(const Address &address)
{
    // The question goes to the bus daemon, with the service name as its argument; the object's
    // path plays no part.
    return call({QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                {address.service});
}

// The call is taken by value so that the coroutine keeps its own copy while suspended.
QCoro::Task<std::optional<QVariantList>> AtspiBus::reply(std::optional<QDBusPendingCall> call)
{
    if (!call)
        co_return std::nullopt;
    if (!call->isFinished()) {
        // Also emitted when the call finished between the test and the watcher's making.
        QDBusPendingCallWatcher watcher(*call);
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    const QDBusMessage message = call->reply();
    if (message.type() != QDBusMessage::ReplyMessage)
        co_return std::nullopt;
    // A method that returns nothing gives an empty list here, not nullopt; first treats both as no
    // value.
    co_return message.arguments();
}

std::optional<QVariant> AtspiBus::first(const std::optional<QVariantList> &arguments)
{
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    const QVariant &value = arguments->constFirst();
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace quillbox
