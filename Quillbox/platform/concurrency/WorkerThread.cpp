#include "Quillbox/platform/concurrency/WorkerThread.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThreadPool>

namespace quillbox {

namespace {

QMutex poolsLock;

QList<QThreadPool *> &pools()
{
    static QList<QThreadPool *> made;
    return made;
}

// Runs in the application object's destructor, before main returns.
void finishPools()
{
    const QMutexLocker locker(&poolsLock);
    for (QThreadPool *pool : std::as_const(pools())) {
        pool->clear();
        pool->waitForDone();
    }
}

} // namespace

QThreadPool *WorkerThread::create(const QString &name)
{
    auto *pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(1);
    const QMutexLocker locker(&poolsLock);
    if (pools().isEmpty())
        qAddPostRoutine(finishPools);
    pools().append(pool);
    return pool;
}

} // namespace quillbox
