/*
 * Keeps pending timers sorted by due time, so advance() takes them from the front and moves the
 * clock to each in turn. A timer runs only inside advance(), even one with no delay.
 */
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <algorithm>

namespace quillbox {

ManualScheduler::ManualScheduler(QDateTime start)
    : m_now(std::move(start))
{
}

QDateTime ManualScheduler::now() const
{
    return m_now;
}

Scheduler::TimerId ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    // A negative delay counts as 0: such a timer is due now and runs at the next advance(), even
    // advance(0).
    const qint64 due = m_now.toMSecsSinceEpoch() + std::max<qint64>(0, delay.count());
    m_timers.emplace(std::make_pair(due, id), std::move(callback));
    return id;
}

void ManualScheduler::cancel(TimerId id)
{
    const auto found
        = std::find_if(m_timers.begin(), m_timers.end(), [id](const auto &entry) { return entry.first.second == id; });
    if (found != m_timers.end())
        m_timers.erase(found);
}

void ManualScheduler::advance(std::chrono::milliseconds step)
{
    const qint64 end = m_now.toMSecsSinceEpoch() + step.count();
    while (!m_timers.empty() && m_timers.begin()->first.first <= end) {
        auto first = m_timers.begin();
        m_now = QDateTime::fromMSecsSinceEpoch(first->first.first, m_now.timeSpec());
        // Taken out of the map first, as the callback may schedule or cancel timers. In a 100 ms
        // step, a timer firing at 30 that schedules 50 ms more is followed by one at 80.
        auto callback = std::move(first->second);
        m_timers.erase(first);
        callback();
    }
    m_now = QDateTime::fromMSecsSinceEpoch(end, m_now.timeSpec());
}

int ManualScheduler::pendingCount() const
{
    return static_cast<int>(m_timers.size());
}

std::optional<std::chrono::milliseconds> ManualScheduler::nextDue() const
{
    if (m_timers.empty())
        return std::nullopt;
    return std::chrono::milliseconds(m_timers.begin()->first.first - m_now.toMSecsSinceEpoch());
}

} // namespace quillbox
