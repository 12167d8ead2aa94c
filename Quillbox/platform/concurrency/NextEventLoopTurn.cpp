/*
 * Posts the resumption through the main queue instead of resuming inside await_suspend.
 */
#include "Quillbox/platform/concurrency/NextEventLoopTurn.h"

#include "Quillbox/platform/concurrency/MainQueue.h"

namespace quillbox {

void NextEventLoopTurn::await_suspend(std::coroutine_handle<> handle) const
{
    MainQueue::post([handle] { handle.resume(); });
}

} // namespace quillbox
