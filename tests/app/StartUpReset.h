#pragma once

#include "Quillbox/app/Mac_AppDelegate.h"

namespace quillbox::test {

// Undoes, when it goes, what the start-up sequences of a case left for the whole process, so the
// next case starts up anew over services of its own. A fixture declares it after the services the
// start-up takes and before what it starts up, so it goes in between.
struct StartUpReset {
    StartUpReset() = default;
    StartUpReset(const StartUpReset &) = delete;
    StartUpReset &operator=(const StartUpReset &) = delete;
    ~StartUpReset() { Mac_AppDelegate::resetForTesting(); }
};

} // namespace quillbox::test
