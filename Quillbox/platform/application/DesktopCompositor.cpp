/*
 * Takes a compositor as running when some client owns the X11 selection that compositing managers
 * claim. Each call asks the X server afresh with two blocking round trips, first for the
 * selection's atom, then for its owner.
 */
#include "Quillbox/platform/application/DesktopCompositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace quillbox {

bool DesktopCompositor::isRunning()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Tested before the X11 connection: offscreen has none, so the check below would answer false.
    if (application && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *const connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const std::string name = "_NET_WM_CM_S0";
    // The 0 lets the server create the atom if it is unknown, so an absent compositor shows up as
    // a missing owner.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(name.size()), name.c_str()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return running;
}

} // namespace quillbox
