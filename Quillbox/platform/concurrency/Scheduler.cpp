/*
 * Hands out the installed scheduler when there is one, otherwise a real one built on first use.
 */
#include "Quillbox/platform/concurrency/Scheduler.h"

#include "Quillbox/platform/concurrency/RealScheduler.h"

namespace quillbox {

namespace {
// Not owned; null selects the real scheduler.
Scheduler *s_installed = nullptr;
}

Scheduler::~Scheduler() = default;

Scheduler &Scheduler::shared()
{
    if (s_installed)
        return *s_installed;
    static RealScheduler realScheduler;
    return realScheduler;
}

void Scheduler::setShared(Scheduler *scheduler)
{
    s_installed = scheduler;
}

} // namespace quillbox
