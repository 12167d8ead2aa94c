/*
 * Declares a scheduler that tracks its pending QTimers by id.
 */
#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QObject>

#include <unordered_map>

class QTimer;

namespace quillbox {

// Timers of the Qt event loop and the system clock.
class RealScheduler : public QObject, public Scheduler
{
    Q_OBJECT
    Q_DISABLE_COPY(RealScheduler)

public:
    explicit RealScheduler(QObject *parent = nullptr);
    ~RealScheduler() override;

    QDateTime now() const override;
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    // Starts at 1, so 0 is not handed out as an id.
    TimerId m_nextId = 1;
    // The pointers do not own: each timer is a child of the scheduler.
    std::unordered_map<TimerId, QTimer *> m_timers;
};

} // namespace quillbox
