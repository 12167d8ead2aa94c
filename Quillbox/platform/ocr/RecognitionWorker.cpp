#include "Quillbox/platform/ocr/RecognitionWorker.h"

#include <malloc.h>

namespace quillbox {

QThreadPool &RecognitionWorker::pool()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setObjectName(QStringLiteral("Text recognition"));
        return threads;
    }();
    return *pool;
}

void RecognitionWorker::releaseFreedMemory()
{
    malloc_trim(0);
}

} // namespace quillbox
