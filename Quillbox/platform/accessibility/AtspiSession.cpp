#include "Quillbox/platform/accessibility/AtspiSession.h"

#include <atspi/atspi.h>

namespace quillbox {

namespace {
// Milliseconds: a call to an application, and the first call that may start the registry.
constexpr int kCallTimeout = 800;
constexpr int kStartupTimeout = 5000;
} // namespace

bool AtspiSession::ensure()
{
    static const bool connected = [] {
        const int result = atspi_init();
        // 1 means it was already initialised by another part of this process.
        if (result != 0 && result != 1)
            return false;
        atspi_set_timeout(kCallTimeout, kStartupTimeout);
        return true;
    }();
    return connected;
}

} // namespace quillbox
