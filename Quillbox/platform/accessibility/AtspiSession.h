#pragma once

#include <QDBusConnection>

#include <optional>

namespace quillbox {

// Connects this process to the accessibility bus once, with a time-out on every call so a hung
// application never stalls the GUI thread for long. Events arrive through Qt's GLib dispatcher.
class AtspiSession
{
public:
    // Milliseconds an application has to answer one call.
    static constexpr int callTimeout = 800;

    // False when the accessibility bus cannot be reached.
    static bool ensure();
    // A Qt connection to the same bus, for calls awaited without blocking: its replies are read on
    // Qt's D-Bus thread while the GUI thread runs on. None when the bus cannot be reached.
    static std::optional<QDBusConnection> bus();
    // Whether the process is this program: its own accessibility bridge answers on the GUI thread,
    // so a blocking call into it could only end in its time-out.
    static bool isOwnProcess(qint64 pid);
};

} // namespace quillbox
