#include "Quillbox/platform/accessibility/WaylandFocusMonitor.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

namespace quillbox {

WaylandFocusMonitor::WaylandFocusMonitor(Mac_AXFocusTracker &focus, FrontmostApplicationMonitor &windows)
    : m_focus(focus)
    , m_windows(windows)
{
    connect(&m_focus, &Mac_AXFocusTracker::focusChanged, this, &WaylandFocusMonitor::judge);
    connect(&m_windows, &FrontmostApplicationMonitor::applicationActivated, this, &WaylandFocusMonitor::judge);
}

void WaylandFocusMonitor::judge()
{
    // The process comes from the bus itself, so an application that hangs cannot stall this. The element
    // heard last may be an X11 application's that lost the focus without another taking it over the bus:
    // that application has windows.
    std::optional<qint64> pid = m_focus.heardElement().processId();
    if (pid && (AtspiSession::isOwnProcess(*pid) || m_windows.hasActiveWindow() || m_windows.hasWindows(*pid)))
        pid.reset();
    if (pid == m_focused)
        return;
    m_focused = pid;
    if (pid)
        Q_EMIT nativeApplicationFocused(*pid);
}

} // namespace quillbox
