/*
 * Queues work on the application object's thread, even when the caller already runs there.
 */
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quillbox {

void MainQueue::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace quillbox
