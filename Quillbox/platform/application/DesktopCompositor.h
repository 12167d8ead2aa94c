#pragma once

namespace quillbox {

// Whether the desktop composites windows, so translucent pixels show what lies behind them;
// without a compositor they paint black. Asked anew each time: a compositor can come and go.
class DesktopCompositor
{
public:
    // False off X11 (offscreen, where translucency works, answers true).
    static bool isRunning();
};

} // namespace quillbox
