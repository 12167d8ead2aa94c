/*
 * Maps each timer id to a single-shot QTimer that is a child of the scheduler. An entry stays only
 * while its timer is pending: firing and cancelling both remove it, so a later cancel finds
 * nothing.
 */
#include "Quillbox/platform/concurrency/RealScheduler.h"

#include <QTimer>

namespace quillbox {

RealScheduler::RealScheduler(QObject *parent)
    : QObject(parent)
{
}

RealScheduler::~RealScheduler() = default;

QDateTime RealScheduler::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Scheduler::TimerId RealScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, callback = std::move(callback)]() {
        const auto found = m_timers.find(id);
        if (found == m_timers.end())
            return;
        // Deferred, because the timer is still emitting the signal that runs this lambda. The
        // entry goes before the callback runs, so the callback may schedule or cancel timers.
        found->second->deleteLater();
        m_timers.erase(found);
        callback();
    });
    m_timers.emplace(id, timer);
    timer->start(delay);
    return id;
}

void RealScheduler::cancel(TimerId id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    m_timers.erase(found);
}

} // namespace quillbox
