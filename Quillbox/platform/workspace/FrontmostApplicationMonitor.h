#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

namespace quillbox {

// The application whose window is active, from the window manager's _NET_ACTIVE_WINDOW and that
// window's _NET_WM_PID, and a signal each time another application's window becomes active. Uses
// its own X connection, so it works beside any Qt platform plugin; without a display there is no
// frontmost application and no signal. GUI thread only.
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

    static FrontmostApplicationMonitor &shared();
    ~FrontmostApplicationMonitor() override;

    // None without a display, an active window, or a process id on it.
    std::optional<Info> frontmostApplicationInfo();

Q_SIGNALS:
    // The active window now belongs to another process (none when no window or pid is known).
    void applicationActivated(std::optional<qint64> pid);

private:
    FrontmostApplicationMonitor();
    void readEvents();
    std::optional<quint32> activeWindow();
    std::optional<qint64> windowPid(quint32 window);
    QString windowClass(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_activeAtom = 0;
    quint32 m_pidAtom = 0;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<qint64> m_activePid;
};

} // namespace quillbox
