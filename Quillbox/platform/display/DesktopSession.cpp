/*
 * Reads only the environment; either variable alone is enough to count as Wayland.
 */
#include "Quillbox/platform/display/DesktopSession.h"

#include <QString>
#include <QtGlobal>

namespace quillbox {

bool DesktopSession::isWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace quillbox
