/*
 * Suspends a coroutine until a timer fires or its token is cancelled, whichever comes first. Both
 * callbacks share one state, and the first to run marks it settled so the other does nothing. The
 * elapsed flag, set only by the timer or a zero-length sleep, becomes the result.
 */
#include "Quillbox/platform/concurrency/SleepAwaiter.h"

#include "Quillbox/platform/concurrency/MainQueue.h"

namespace quillbox {

SleepAwaiter::SleepAwaiter(std::chrono::milliseconds duration, CancellationToken token)
    : m_duration(duration)
    , m_token(std::move(token))
    , m_state(std::make_shared<State>())
{
}

bool SleepAwaiter::await_ready() const noexcept
{
    // Checked before the duration, so a cancelled token yields false even for a sleep of 0 ms.
    if (m_token.isCancelled())
        return true;
    if (m_duration.count() <= 0) {
        m_state->elapsed = true;
        return true;
    }
    return false;
}

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    auto state = m_state;
    state->handle = handle;
    // Remembered, so that cancelling reaches the scheduler that issued the timer id even if
    // another is installed meanwhile.
    state->scheduler = &Scheduler::shared();
    const CancellationToken token = m_token;
    state->timer = state->scheduler->schedule(m_duration, [state, token]() {
        if (state->settled)
            return;
        state->settled = true;
        state->elapsed = true;
        // Releases the callback's hold on the state, which a long-lived token would otherwise
        // keep.
        token.removeCallback(state->cancelCallback);
        state->handle.resume();
    });
    // Cancellation can come from deep inside someone else's call: resume from a clean stack.
    state->cancelCallback = token.onCancelled([state]() {
        if (state->settled)
            return;
        state->settled = true;
        state->scheduler->cancel(state->timer);
        MainQueue::post([state]() { state->handle.resume(); });
    });
}

bool SleepAwaiter::await_resume() const noexcept
{
    return m_state->elapsed;
}

SleepAwaiter sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    return SleepAwaiter(duration, std::move(token));
}

} // namespace quillbox
