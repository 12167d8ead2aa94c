#pragma once

#include <QObject>

#include <optional>

namespace quillbox {

class FrontmostApplicationMonitor;
class Mac_AXFocusTracker;

// Tells when the keyboard focus of a Wayland session moves into an application that runs natively on
// Wayland: the accessibility bus reports the focus in a process without X11 windows while Xwayland names
// no window active, whichever of the two is heard first. Such an application gives the places of its text
// in its own window's coordinates, and Wayland tells no other program where that window is. Made in a
// Wayland session only: in an X11 one every application has windows. GUI thread only.
class WaylandFocusMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WaylandFocusMonitor)

public:
    // Hears the focus from the tracker and the active window from the monitor; both outlive it.
    WaylandFocusMonitor(Mac_AXFocusTracker &focus, FrontmostApplicationMonitor &windows);

Q_SIGNALS:
    // The focus is now in that process, an application running natively on Wayland.
    void nativeApplicationFocused(qint64 pid);

private:
    void judge();

    Mac_AXFocusTracker &m_focus;
    FrontmostApplicationMonitor &m_windows;
    // The process last told of, until the focus leaves it.
    std::optional<qint64> m_focused;
};

} // namespace quillbox
