#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

namespace quillbox {

// The application whose window is active, from the window manager's _NET_ACTIVE_WINDOW and that
// window's _NET_WM_PID, a signal each time another application's window becomes active, and one
// each time the active window moves or changes size (which toolkits do not tell over AT-SPI). Uses
// its own X connection, so it works beside any Qt platform plugin; without a display there is no
// frontmost application and no signal. It also lists the applications with windows of their own,
// from the window manager's client list. GUI thread only.
class FrontmostApplicationMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(FrontmostApplicationMonitor)

public:
    struct Info {
        // As ApplicationIdResolver names it.
        std::optional<QString> appId;
        // The class part of the window's WM_CLASS.
        std::optional<QString> name;
        qint64 pid = 0;

        bool operator==(const Info &other) const = default;
    };

    struct ActiveWindow {
        quint32 window = 0;
        // From its _NET_WM_PID; none when it has none.
        std::optional<qint64> pid;
    };

    static FrontmostApplicationMonitor &shared();
    ~FrontmostApplicationMonitor() override;

    // None without a display, an active window, or a process id on it.
    std::optional<Info> frontmostApplicationInfo();
    // The active window as the window manager names it now, asked of the display at each call; none
    // without a display or an active window.
    std::optional<ActiveWindow> activeWindowNow();
    // Where the window's inside is on the screen, in the display's pixels; none without a display or
    // for a window gone.
    std::optional<QRect> windowFrame(quint32 window);
    // Whether the window manager names an active window. Under Xwayland it names none while a window
    // of a native Wayland application has the focus.
    bool hasActiveWindow() { return activeWindow().has_value(); }
    // Whether the process has a window in _NET_CLIENT_LIST, as every X11 application with a window on
    // the screen has.
    bool hasWindows(qint64 pid);
    // One entry per process with a normal window in _NET_CLIENT_LIST that is not kept off the task
    // bar (a dock, a panel or a tool window alone is not an application to choose), in the window
    // manager's order; none without a display.
    QList<Info> runningApplications();

Q_SIGNALS:
    // The active window now belongs to another process (none when no window or pid is known).
    void applicationActivated(std::optional<qint64> pid);
    // The active window moved or changed size, as the window manager tells the window itself.
    void activeWindowGeometryChanged();

private:
    FrontmostApplicationMonitor();
    void readEvents();
    // After a reply was waited for: the events it took off the socket are read at the next turn.
    void readQueuedEventsLater();
    // Hears the configure events of this window from now on, and no longer those of the one before.
    void followActiveWindow(std::optional<quint32> window);
    std::optional<quint32> activeWindow();
    std::optional<qint64> windowPid(quint32 window);
    QString windowClass(quint32 window);
    QList<quint32> windowList(quint32 window, quint32 property, quint32 type);
    bool isApplicationWindow(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_activeAtom = 0;
    quint32 m_pidAtom = 0;
    quint32 m_clientListAtom = 0;
    quint32 m_windowTypeAtom = 0;
    quint32 m_normalTypeAtom = 0;
    quint32 m_stateAtom = 0;
    quint32 m_skipTaskbarAtom = 0;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<qint64> m_activePid;
    quint32 m_followedWindow = 0;
    bool m_reading = false;
    bool m_readPosted = false;
};

} // namespace quillbox
