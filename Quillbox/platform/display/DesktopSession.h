#pragma once

namespace quillbox {

// What kind of desktop session the program runs in, as the session tells its programs.
class DesktopSession
{
public:
    // The session is a Wayland one (XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY names a
    // compositor), whether the program itself runs on Wayland or as an X11 client of Xwayland.
    static bool isWayland();
};

} // namespace quillbox
