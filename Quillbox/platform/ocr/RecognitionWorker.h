#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace quillbox {

// The thread text recognition runs on, one recognition at a time. An engine loads tens of megabytes
// (its language data, the page's images) and frees them when it ends; the allocator keeps what a
// worker thread freed in that thread's own arena, resident, so every thread that ever recognised
// would hold a capture's worth for good. Here the work has one thread, and once a piece of work has
// ended what it freed goes back to the system.
class RecognitionWorker
{
public:
    // Runs the work on the recognition thread, after any work queued before it.
    template<typename Work>
    static QFuture<std::invoke_result_t<Work>> run(Work work)
    {
        return QtConcurrent::run(&pool(), [work = std::move(work)]() mutable {
            auto result = std::move(work)();
            releaseFreedMemory();
            return result;
        });
    }

private:
    static QThreadPool &pool();
    // Hands the allocator's free pages of every arena back to the system.
    static void releaseFreedMemory();
};

} // namespace quillbox
