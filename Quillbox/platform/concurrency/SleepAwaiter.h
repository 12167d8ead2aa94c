#pragma once

#include "Quillbox/platform/concurrency/CancellationToken.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <chrono>
#include <coroutine>
#include <memory>

namespace quillbox {

// co_await sleep(d, token): resumes after d on the shared scheduler, or at the next event-loop turn
// after the token is cancelled. Yields true when the whole duration passed, false when cancelled.
class SleepAwaiter
{
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancellationToken token);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept;

private:
    struct State {
        std::coroutine_handle<> handle;
        Scheduler *scheduler = nullptr;
        Scheduler::TimerId timer = 0;
        CancellationToken::CallbackId cancelCallback = 0;
        bool settled = false;
        bool elapsed = false;
    };

    std::chrono::milliseconds m_duration;
    CancellationToken m_token;
    std::shared_ptr<State> m_state;
};

SleepAwaiter sleep(std::chrono::milliseconds duration, CancellationToken token = {});

} // namespace quillbox
