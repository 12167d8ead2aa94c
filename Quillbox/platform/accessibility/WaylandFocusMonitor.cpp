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
    if (DesktopSession::isWayland())
        connect(&Mac_AXFocusTracker::shared(), &Mac_AXFocusTracker::focusChanged, this,
                &WaylandFocusMonitor::focusChanged);
}

void WaylandFocusMonitor::focusChanged()
{
    // The process comes from the bus itself, so an application that hangs cannot stall this.
    const std::optional<qint64> pid = Mac_AXFocusTracker::shared().heardElement().processId();
    if (!pid || AtspiSession::isOwnProcess(*pid) || FrontmostApplicationMonitor::shared().hasActiveWindow())
        return;
    Q_EMIT nativeApplicationFocused(*pid);
}

} // namespace quillbox
