#include "Quillbox/platform/input/X11PointerEventMonitor.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(monitorLog, "platform.input")

// The core protocol's buttons: 1 left, 3 right, 4 to 7 the wheel's four directions.
bool isPress(int button)
{
    return button == 1 || button == 3;
}

bool isWheel(int button)
{
    return button >= 4 && button <= 7;
}

} // namespace

X11PointerEventMonitor::X11PointerEventMonitor()
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &X11PointerEventMonitor::poll);
}

X11PointerEventMonitor::~X11PointerEventMonitor()
{
    stop();
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11PointerEventMonitor::start()
{
    if (isRunning())
        return true;
    if (!m_display) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            qCDebug(monitorLog) << "no X display: the pointer is not followed";
            return false;
        }
        int event = 0, error = 0;
        // 2.1 and later deliver raw events whatever grabs other clients hold.
        int major = 2, minor = 2;
        if (!XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &error)
            || XIQueryVersion(m_display, &major, &minor) != Success) {
            qCDebug(monitorLog) << "the X server has no XInput 2: the pointer is not followed";
            XCloseDisplay(m_display);
            m_display = nullptr;
            return false;
        }
    }
    selectEvents(true);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11PointerEventMonitor::readEvents);
    m_lastPointer = pointer();
    m_poll.start();
    return true;
}

void X11PointerEventMonitor::stop()
{
    if (!isRunning())
        return;
    m_poll.stop();
    // Stop may come from a handler, inside the notifier's own signal.
    m_notifier->setEnabled(false);
    m_notifier.release()->deleteLater();
    selectEvents(false);
    // What arrived before the deselection is dropped unread.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == GenericEvent && XGetEventData(m_display, &event.xcookie))
            XFreeEventData(m_display, &event.xcookie);
    }
}

void X11PointerEventMonitor::selectEvents(bool on)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    // The physical devices and XTest's: raw events come from the devices that made them.
    XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    XFlush(m_display);
}

void X11PointerEventMonitor::readEvents()
{
    bool wheelTurned = false;
    bool buttonPressed = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != GenericEvent || event.xcookie.extension != m_opcode
            || !XGetEventData(m_display, &event.xcookie))
            continue;
        if (event.xcookie.evtype == XI_RawButtonPress) {
            const int button = static_cast<const XIRawEvent *>(event.xcookie.data)->detail;
            wheelTurned = wheelTurned || isWheel(button);
            buttonPressed = buttonPressed || isPress(button);
        }
        XFreeEventData(m_display, &event.xcookie);
    }
    // A listener may stop the monitor; the flags are already read.
    if (wheelTurned)
        Q_EMIT scrolled();
    if (buttonPressed && isRunning())
        Q_EMIT pressed();
}

void X11PointerEventMonitor::poll()
{
    const std::optional<QPoint> now = pointer();
    // The query's round trip may have read presses into Xlib's queue, where the notifier never sees them.
    if (XEventsQueued(m_display, QueuedAlready) > 0)
        readEvents();
    if (now == m_lastPointer || !isRunning())
        return;
    m_lastPointer = now;
    Q_EMIT moved();
}

std::optional<QPoint> X11PointerEventMonitor::pointer()
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return std::nullopt;
    return QPoint(rootX, rootY);
}

} // namespace quillbox
