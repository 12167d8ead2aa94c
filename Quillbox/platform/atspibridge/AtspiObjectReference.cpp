/*
 * Writes and reads an object reference as one D-Bus structure, service first and path second; both
 * operators must keep this order or the marshalled type no longer matches.
 */
#include "Quillbox/platform/atspibridge/AtspiObjectReference.h"

namespace quillbox {

QDBusArgument &operator<<(QDBusArgument &argument, const AtspiObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace quillbox
