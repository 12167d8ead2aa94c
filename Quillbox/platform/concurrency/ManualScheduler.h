#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <map>
#include <optional>
#include <utility>

namespace quillbox {

// A clock that moves only when told to: tests install it and call advance().
class ManualScheduler : public Scheduler
{
public:
    explicit ManualScheduler(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));

    QDateTime now() const override;
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves the clock forward, running every timer that falls due, in due order, each with the clock
    // set to its due time. Timers scheduled by a callback run too when they fall inside the step.
    void advance(std::chrono::milliseconds step);
    int pendingCount() const;
    // The time until the earliest pending timer falls due; none without timers.
    std::optional<std::chrono::milliseconds> nextDue() const;

private:
    QDateTime m_now;
    TimerId m_nextId = 1;
    // Ordered by due time, then by scheduling order.
    std::map<std::pair<qint64, TimerId>, std::function<void()>> m_timers;
};

} // namespace quillbox
