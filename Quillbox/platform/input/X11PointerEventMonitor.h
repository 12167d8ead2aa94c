#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

struct _XDisplay;
class QSocketNotifier;

namespace quillbox {

// Hears the pointer in every application, as global event monitors do: its moves, wheel turns and left or
// right presses, whichever window is under it. Presses and wheel turns are XInput 2 raw events on a display
// connection of its own; moves are a poll of the pointer every pollInterval, since a warped pointer (as
// synthesized moves are) makes no raw event. Both run only between start and stop, so nothing wakes the
// program otherwise. Events that arrive together are reported once per kind. GUI thread only.
class X11PointerEventMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(X11PointerEventMonitor)

public:
    static constexpr std::chrono::milliseconds pollInterval{40};

    X11PointerEventMonitor();
    ~X11PointerEventMonitor() override;

    // False when the display or its XInput 2 cannot be had; then nothing is reported.
    bool start();
    void stop();
    bool isRunning() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // A listener may stop the monitor from any of them.
    void moved();
    void scrolled();
    // A left or right press.
    void pressed();

private:
    void selectEvents(bool on);
    void readEvents();
    void poll();
    std::optional<QPoint> pointer();

    _XDisplay *m_display = nullptr;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_poll;
    std::optional<QPoint> m_lastPointer;
};

} // namespace quillbox
