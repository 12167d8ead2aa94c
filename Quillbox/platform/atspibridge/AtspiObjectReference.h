#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

namespace quillbox {

// An object on the accessibility bus as AT-SPI names it in a reply: its application's bus name and its
// path there.
struct AtspiObjectReference {
    QString service;
    QDBusObjectPath path;

    bool operator==(const AtspiObjectReference &) const = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const AtspiObjectReference &reference);
const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiObjectReference &reference);

} // namespace quillbox

Q_DECLARE_METATYPE(quillbox::AtspiObjectReference)
