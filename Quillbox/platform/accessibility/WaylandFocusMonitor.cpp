#include "Quillbox/platform/accessibility/WaylandFocusMonitor.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/display/DesktopSession.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

namespace quillbox {

WaylandFocusMonitor &WaylandFocusMonitor::shared()
{
    static auto *const monitor = new WaylandFocusMonitor;
    return *monitor;
}

WaylandFocusMonitor::WaylandFocusMonitor()
{
    if (!DesktopSession::isWayland())
        return;
    connect(&Mac_AXFocusTracker::shared(), &Mac_AXFocusTracker::focusChanged, this, &WaylandFocusMonitor::judge);
    connect(&FrontmostApplicationMonitor::shared(), &FrontmostApplicationMonitor::applicationActivated, this,
            &WaylandFocusMonitor::judge);
}

void WaylandFocusMonitor::judge()
{
    // The process comes from the bus itself, so an application that hangs cannot stall this. The element
    // heard last may be an X11 application's that lost the focus without another taking it over the bus:
    // that application has windows.
    FrontmostApplicationMonitor &windows = FrontmostApplicationMonitor::shared();
    std::optional<qint64> pid = Mac_AXFocusTracker::shared().heardElement().processId();
    if (pid && (AtspiSession::isOwnProcess(*pid) || windows.hasActiveWindow() || windows.hasWindows(*pid)))
        pid.reset();
    if (pid == m_focused)
        return;
    m_focused = pid;
    if (pid)
        Q_EMIT nativeApplicationFocused(*pid);
}

} // namespace quillbox
