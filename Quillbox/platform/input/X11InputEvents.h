#pragma once

#include "Quillbox/platform/input/InputEvents.h"

struct _XDisplay;

namespace quillbox {

// XTest over a connection of its own to the display named by DISPLAY. Keysyms go through the
// current keyboard map, looked up at each key, so a layout switch is followed.
class X11InputEvents : public InputEvents
{
public:
    X11InputEvents();
    ~X11InputEvents() override;
    X11InputEvents(const X11InputEvents &) = delete;
    X11InputEvents &operator=(const X11InputEvents &) = delete;

    bool postKey(const Key &key) override;
    bool postClick(QPoint point, bool shift) override;
    // From the window manager's _NET_ACTIVE_WINDOW and that window's _NET_WM_PID.
    std::optional<KeyWindow> activeWindow() override;

private:
    bool connected();

    _XDisplay *m_display = nullptr;
    bool m_tried = false;
};

} // namespace quillbox
