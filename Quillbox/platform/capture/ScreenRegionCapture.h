#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace quillbox {

// Lets the user pick a region of the screen under the pointer and hands it back in memory, never through
// the clipboard or a file.
class ScreenRegionCapture
{
public:
    // Freezes the screen under the pointer, shows it full screen and waits, without blocking, for the user to
    // drag a rectangle. In a Wayland session the desktop's portal takes the picture instead, with the
    // desktop's own picker; where no portal offers that, the screen is frozen as elsewhere. The region as PNG
    // data, in the screen's device pixels; empty when the user cancelled, the desktop refused or the screen
    // could not be grabbed.
    static QCoro::Task<QByteArray> captureScreenRegion();
};

} // namespace quillbox
