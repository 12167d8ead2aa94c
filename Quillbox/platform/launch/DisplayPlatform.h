#pragma once

#include <QString>

namespace quillbox {

// The display platform the program's toolkit starts on. Wherever an X display answers (Xwayland in a
// Wayland session included) and the user has not chosen a platform (QT_QPA_PLATFORM), the program is an
// X11 client: placing the popup, the checker's overlay, the write-back and the screen capture work there
// through X11. In a session without an X display the toolkit starts on what the session has (Wayland).
class DisplayPlatform
{
public:
    enum class Choice {
        // X11, through the display DISPLAY names.
        X11,
        // No X display answers: the toolkit's own choice, Wayland in a Wayland session.
        WithoutX11,
        // QT_QPA_PLATFORM was set by the user and is kept.
        UsersOwn,
    };

    // Called before the application object is made: sets QT_QPA_PLATFORM=xcb for X11, nothing otherwise.
    static Choice chooseBeforeApplication();
    // Called once the application object is up: takes back the QT_QPA_PLATFORM it set, so programs this
    // one starts choose their own platform.
    static void applicationStarted(Choice choice);

    // The one line the log gives in a Wayland session without an X display.
    static QString withoutX11Notice();
};

} // namespace quillbox
