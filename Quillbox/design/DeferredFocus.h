#pragma once

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QPointer>
#include <QWidget>

namespace quillbox {

// Gives a field the keyboard focus 0.02 s after its dropdown is shown, so typing goes in at once;
// hiding or destroying the dropdown first cancels the step.
class DeferredFocus
{
public:
    explicit DeferredFocus(QWidget *target);
    ~DeferredFocus();
    DeferredFocus(const DeferredFocus &) = delete;
    DeferredFocus &operator=(const DeferredFocus &) = delete;

    void schedule();
    void cancel();

private:
    QPointer<QWidget> m_target;
    Scheduler::TimerId m_timer = 0;
};

} // namespace quillbox
