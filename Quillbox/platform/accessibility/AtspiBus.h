#pragma once

#include <QCoroTask>
#include <QDBusPendingCall>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

struct _AtspiAccessible;

namespace quillbox {

// Calls to applications on the accessibility bus over Qt's own connection to it, awaited without
// blocking the GUI thread: their replies are read on Qt's D-Bus thread. Calls sent one after the
// other travel together and are awaited afterwards. GUI thread only.
class AtspiBus
{
public:
    // Where one accessible object answers.
    struct Address {
        QString service;
        QString path;
    };

    static std::optional<Address> addressOf(_AtspiAccessible *object);
    // None when the bus cannot be reached.
    static std::optional<QDBusPendingCall> call(const Address &address, const QString &interface, const QString &method,
                                                const QVariantList &arguments = {});
    static std::optional<QDBusPendingCall> property(const Address &address, const QString &interface,
                                                    const QString &name);
    // The process behind the address, as the bus itself tells it.
    static std::optional<QDBusPendingCall> processId(const Address &address);

    // The reply's arguments; none for an error or a time-out.
    static QCoro::Task<std::optional<QVariantList>> reply(std::optional<QDBusPendingCall> call);
    // The first argument of a reply, unwrapped when it is a property's variant.
    static std::optional<QVariant> first(const std::optional<QVariantList> &arguments);
};

} // namespace quillbox
