/*
 * Turns key and click requests into XTest events on a private X connection. connected() opens that
 * connection on the first post and remembers the outcome, so a failed attempt is not repeated. The
 * posting methods queue modifier presses, the key or button, and the modifier releases in that
 * order, then flush them together. activeWindow() does not touch the connection; it asks the
 * frontmost application monitor.
 */
#include "Quillbox/platform/input/X11InputEvents.h"

#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include <QLoggingCategory>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(inputLog, "platform.input")

class HeldModifiers
{
public:
    // Holds the wanted modifiers down for the object's lifetime, so its scope must enclose the
    // events they apply to.
    HeldModifiers(Display *display, bool control, bool shift)
        : m_display(display)
    {
        if (control)
            press(XK_Control_L);
        if (shift)
            press(XK_Shift_L);
    }
    ~HeldModifiers()
    {
        // Released in reverse: Control then Shift down gives Shift then Control up.
        for (auto it = m_pressed.rbegin(); it != m_pressed.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
    }
    HeldModifiers(const HeldModifiers &) = delete;
    HeldModifiers &operator=(const HeldModifiers &) = delete;

private:
    void press(KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        if (code == 0)
            return;
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        // Recorded after the press, so the destructor releases just what was pressed here.
        m_pressed.push_back(code);
    }

    Display *m_display;
    std::vector<KeyCode> m_pressed;
};

} // namespace

X11InputEvents::X11InputEvents() = default;

X11InputEvents::~X11InputEvents()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11InputEvents::connected()
{
    if (m_tried)
        return m_display != nullptr;
    // Set before the attempt, so a failure is final for this object.
    m_tried = true;
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        qCDebug(inputLog) << "no X display: synthesized events are not posted";
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        qCDebug(inputLog) << "the X server has no XTest extension: synthesized events are not posted";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    return true;
}

bool X11InputEvents::postKey(const Key &key)
{
    if (!connected())
        return false;
    // Mapping changes reach Xlib's cached map only through MappingNotify events; take them first.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify)
            XRefreshKeyboardMapping(&event.xmapping);
    }
    // Looked up before any modifier goes down, so an unmapped keysym returns false with no event
    // sent.
    const KeyCode code = XKeysymToKeycode(m_display, key.keysym);
    if (code == 0)
        return false;
    {
        // The block ends before the flush, so the modifier releases go out with the key.
        HeldModifiers modifiers(m_display, key.control, key.shift);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    }
    XFlush(m_display);
    return true;
}

bool X11InputEvents::postClick(QPoint point, bool shift)
{
    if (!connected())
        return false;
    // Screen -1 is the one the pointer is on. The motion comes before the press so that the click
    // lands at the point, and the pointer stays there.
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    {
        HeldModifiers modifiers(m_display, false, shift);
        XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    }
    XFlush(m_display);
    return true;
}

std::optional<InputEvents::KeyWindow> X11InputEvents::activeWindow()
{
    const std::optional<FrontmostApplicationMonitor::ActiveWindow> active
        = FrontmostApplicationMonitor::shared().activeWindowNow();
    if (!active)
        return std::nullopt;
    return KeyWindow{active->window, active->pid};
}

} // namespace quillbox
