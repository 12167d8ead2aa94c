#pragma once

#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QFuture>
#include <QFutureWatcher>

#include <coroutine>
#include <memory>

namespace quillbox {

// Resumes the awaiting coroutine on a later turn once the future has finished. Make the future and this
// awaiter in named locals and co_await the awaiter alone: GCC 12 destroys the temporaries of a co_await
// expression twice, which releases whatever the work captured (a picture, a text) once too often.
template<typename T>
struct FutureFinished {
    QFuture<T> future;
    std::shared_ptr<QFutureWatcher<T>> watcher;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        watcher = std::make_shared<QFutureWatcher<T>>();
        // Queued, so the watcher has finished emitting before the coroutine can destroy it.
        QObject::connect(watcher.get(), &QFutureWatcherBase::finished, watcher.get(),
                         [handle] { MainQueue::post([handle] { handle.resume(); }); });
        watcher->setFuture(future);
    }
    void await_resume() const noexcept { }
};

} // namespace quillbox
