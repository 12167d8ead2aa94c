#pragma once

namespace quillbox {

// Whether a compositing manager blends translucent windows over the others. Without one an X server shows
// a translucent window's clear pixels as black, so see-through windows must shape themselves instead.
class DesktopCompositor
{
public:
    // Asks the display each time (one round trip on X11): compositors come and go while the program runs.
    // Wayland always composites; a platform without a real display (offscreen) never does.
    static bool isCompositing();
};

} // namespace quillbox
