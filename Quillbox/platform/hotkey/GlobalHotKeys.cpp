/*
 * Picks one hot-key backend for the session on first use and keeps it. Outside Wayland that is the
 * X11 one; on Wayland it is the portal when offered, else the X11 one told which kind of session
 * it is in. An installed object takes precedence at each call, and clearing it leads back to the
 * session's own.
 */
#include "Quillbox/platform/hotkey/GlobalHotKeys.h"

#include "Quillbox/platform/display/DesktopSession.h"
#include "Quillbox/platform/hotkey/PortalGlobalHotKeys.h"
#include "Quillbox/platform/hotkey/X11GlobalHotKeys.h"

namespace quillbox {

namespace {
// Not owned; null selects the session's own backend.
GlobalHotKeys *s_installed = nullptr;
}

GlobalHotKeys::GlobalHotKeys(QObject *parent)
    : QObject(parent)
{
}

GlobalHotKeys::~GlobalHotKeys() = default;

QString GlobalHotKeys::triggerDescription(HotKeyRef) const
{
    // Empty unless a subclass has a description to give.
    return {};
}

bool GlobalHotKeys::letsProgramsChooseKeys() const
{
    return true;
}

GlobalHotKeys &GlobalHotKeys::shared()
{
    if (s_installed)
        return *s_installed;
    // Asked once: the kind of session and its portal stay what they are while the program runs.
    static GlobalHotKeys *const sessionHotKeys = []() -> GlobalHotKeys * {
        if (!DesktopSession::isWayland())
            return new X11GlobalHotKeys(X11GlobalHotKeys::Session::X11);
        if (PortalGlobalHotKeys::isOffered())
            return new PortalGlobalHotKeys;
        return new X11GlobalHotKeys(X11GlobalHotKeys::Session::WaylandWithoutGlobalShortcuts);
    }();
    return *sessionHotKeys;
}

void GlobalHotKeys::setShared(GlobalHotKeys *hotKeys)
{
    s_installed = hotKeys;
}

} // namespace quillbox
