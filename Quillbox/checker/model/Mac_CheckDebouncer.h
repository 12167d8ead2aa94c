#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <chrono>
#include <functional>
#include <optional>

namespace quillbox {

// Runs only the last action of a burst, after its delay, on the shared scheduler.
class Mac_CheckDebouncer
{
public:
    Mac_CheckDebouncer() = default;
    ~Mac_CheckDebouncer();
    Q_DISABLE_COPY_MOVE(Mac_CheckDebouncer)

    static constexpr std::chrono::milliseconds interval{500};

    // Cancels the pending action and schedules this one after the delay (interval without one).
    void schedule(std::optional<std::chrono::milliseconds> delay, std::function<void()> action);
    void cancel();
    bool isPending() const { return m_workItem != 0; }

private:
    Scheduler::TimerId m_workItem = 0;
};

} // namespace quillbox
