/*
 * Drives the event loop from inside a test, either polling a condition against a deadline or
 * stopping at a queued marker.
 */
#include "support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace quillbox::test {

bool spinUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        // The clock is read only between turns, so a slow event handler can carry the wait past
        // the timeout.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void spinOnce()
{
    // A marker posted now runs after everything posted before it; work posted meanwhile waits.
    bool reached = false;
    // The lambda refers to a local, so the loop below must not leave before it has run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    while (!reached)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

} // namespace quillbox::test
