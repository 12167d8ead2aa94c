/*
 * Decides by platform whether translucent windows get blended. On X11 it turns a selection name
 * into an atom and asks who owns it; a failed request, a missing atom or no owner counts as no
 * compositor. Elsewhere the platform name decides.
 */
#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quillbox {

namespace {

bool x11HasCompositor(xcb_connection_t *connection)
{
    // A compositing manager owns the selection _NET_WM_CM_S<screen>; X screens other than 0 are not used.
    static constexpr char name[] = "_NET_WM_CM_S0";
    // The 1 asks for an existing atom only, so an unknown name yields none instead of being
    // created. The length leaves out the closing zero byte.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<quint16>(sizeof(name) - 1), name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

bool DesktopCompositor::isCompositing()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return false;
    if (auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection() && x11HasCompositor(x11->connection());
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace quillbox
