#pragma once

namespace quillbox {

// Connects this process to the accessibility bus once, with a time-out on every call so a hung
// application never stalls the GUI thread for long. Events arrive through Qt's GLib dispatcher.
class AtspiSession
{
public:
    // False when the accessibility bus cannot be reached.
    static bool ensure();
};

} // namespace quillbox
