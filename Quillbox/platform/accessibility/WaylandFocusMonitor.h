#pragma once

#include <QObject>

#include <optional>

namespace quillbox {

// In a Wayland session, tells when the keyboard focus moves into an application that runs natively on
// Wayland: the accessibility bus reports the focus in a process without X11 windows while Xwayland names
// no window active, whichever of the two is heard first. Such an application gives the places of its text
// in its own window's coordinates, and Wayland tells no other program where that window is. Outside a
// Wayland session it tells nothing. GUI thread only.
class WaylandFocusMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WaylandFocusMonitor)

public:
    static WaylandFocusMonitor &shared();

Q_SIGNALS:
    // The focus is now in that process, an application running natively on Wayland.
    void nativeApplicationFocused(qint64 pid);

private:
    WaylandFocusMonitor();
    void judge();

    // The process last told of, until the focus leaves it.
    std::optional<qint64> m_focused;
};

} // namespace quillbox
