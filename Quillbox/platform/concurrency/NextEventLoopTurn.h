#pragma once

#include <coroutine>

namespace quillbox {

// co_await NextEventLoopTurn(): resumes at the next turn of the GUI thread's event loop, never inline,
// so whatever the coroutine does next runs on a fresh stack and the window stays responsive meanwhile.
struct NextEventLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept { }
};

} // namespace quillbox
