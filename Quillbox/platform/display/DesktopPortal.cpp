/*
 * Builds the fixed portal names and the object path a reply arrives on.
 */
#include "Quillbox/platform/display/DesktopPortal.h"

#include <QDBusConnection>

namespace quillbox {

QString DesktopPortal::service()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

QString DesktopPortal::path()
{
    return QStringLiteral("/org/freedesktop/portal/desktop");
}

QString DesktopPortal::requestInterface()
{
    return QStringLiteral("org.freedesktop.portal.Request");
}

QString DesktopPortal::requestPath(const QDBusConnection &bus, const QString &token)
{
    // Drops the leading colon of the unique name and replaces the dots, which an object path does
    // not allow: ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(path(), sender, token);
}

} // namespace quillbox
