/*
 * Holds at most one pending focus step on the shared scheduler, where an id of 0 means none and a
 * new schedule() restarts the delay.
 */
#include "Quillbox/design/DeferredFocus.h"

#include <chrono>

namespace quillbox {

DeferredFocus::DeferredFocus(QWidget *target)
    : m_target(target)
{
}

DeferredFocus::~DeferredFocus()
{
    // The callback captures this, so it must not outlive the object.
    cancel();
}

void DeferredFocus::schedule()
{
    cancel();
    m_timer = Scheduler::shared().schedule(std::chrono::milliseconds(20), [this] {
        m_timer = 0;
        if (m_target)
            m_target->setFocus(Qt::OtherFocusReason);
    });
}

void DeferredFocus::cancel()
{
    if (m_timer != 0)
        Scheduler::shared().cancel(m_timer);
    m_timer = 0;
}

} // namespace quillbox
