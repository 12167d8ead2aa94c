#pragma once

#include <functional>

namespace quillbox {

// Runs work on the GUI thread at the next turn of its event loop, never inline, so the caller's
// stack has unwound before the work runs (the "hop onto the main actor" of callbacks).
class MainQueue
{
public:
    static void post(std::function<void()> work);
};

} // namespace quillbox
