/*
 * Holds at most one waiting timer, whose id is nonzero exactly while it waits.
 */
#include "Quillbox/checker/model/Mac_CheckDebouncer.h"

namespace quillbox {

Mac_CheckDebouncer::~Mac_CheckDebouncer()
{
    cancel();
}

void Mac_CheckDebouncer::schedule(std::optional<std::chrono::milliseconds> delay, std::function<void()> action)
{
    cancel();
    m_workItem = Scheduler::shared().schedule(delay.value_or(interval), [this, action = std::move(action)] {
        // Zeroed before the action runs, so a timer the action schedules keeps its id.
        m_workItem = 0;
        action();
    });
}

void Mac_CheckDebouncer::cancel()
{
    if (m_workItem != 0)
        Scheduler::shared().cancel(std::exchange(m_workItem, 0));
}

} // namespace quillbox
