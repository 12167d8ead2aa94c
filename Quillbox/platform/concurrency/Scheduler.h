#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace quillbox {

// The clock and timers every debounce, delay and time-out goes through, so tests can drive time
// with a manual clock instead of sleeping. Callbacks run on the GUI thread.
class Scheduler
{
public:
    using TimerId = quint64;

    virtual ~Scheduler();

    // Wall-clock time.
    virtual QDateTime now() const = 0;
    // Runs the callback once after the delay; the id cancels it. Ids are never 0.
    virtual TimerId schedule(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Cancelling an id that already fired or was cancelled does nothing.
    virtual void cancel(TimerId id) = 0;

    // The process-wide scheduler: the real one unless a test installed another.
    static Scheduler &shared();
    // Installs a scheduler the caller keeps alive; nullptr restores the real one.
    static void setShared(Scheduler *scheduler);
};

} // namespace quillbox
