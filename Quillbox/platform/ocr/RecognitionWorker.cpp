/*
 * Supplies the pool that recognition work is queued on and the heap trimming that follows it.
 */
#include "Quillbox/platform/ocr/RecognitionWorker.h"

#include "Quillbox/platform/concurrency/WorkerThread.h"

#include <malloc.h>

namespace quillbox {

QThreadPool &RecognitionWorker::pool()
{
    static QThreadPool *const pool = WorkerThread::create(QStringLiteral("Text recognition"));
    return *pool;
}

void RecognitionWorker::releaseFreedMemory()
{
    // Zero asks for no spare room at the heap's top.
    malloc_trim(0);
}

} // namespace quillbox
