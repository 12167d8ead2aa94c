#include "Quillbox/platform/concurrency/WorkerThread.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

namespace quillbox {

namespace {

QMutex poolsLock;

QList<QThreadPool *> &pools()
{
    static QList<QThreadPool *> made;
    return made;
}

// Runs in the application object's destructor, before main returns. The threads themselves are
// left to end with the process: waitForDone() would also end and join them, and a thread ending while
// the process exits can be caught halfway by the leak check, its thread data counted as lost.
void finishPools()
{
    const QMutexLocker locker(&poolsLock);
    for (QThreadPool *pool : std::as_const(pools())) {
        pool->clear();
        while (pool->activeThreadCount() > 0)
            QThread::msleep(5);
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
