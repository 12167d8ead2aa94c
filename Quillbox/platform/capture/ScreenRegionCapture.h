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
    // drag a rectangle. The region as PNG data, in the screen's device pixels; empty when the user cancelled
    // or the screen could not be grabbed.
    static QCoro::Task<QByteArray> captureRegion();
};

} // namespace quillbox
