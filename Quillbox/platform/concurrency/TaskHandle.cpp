/*
 * Runs a coroutine body detached from the handle that started it. The handle and the running frame
 * share one state, so the frame can still mark itself finished after the handle is gone.
 * Destroying or replacing a handle requests cancellation but does not wait for the body.
 */
#include "Quillbox/platform/concurrency/TaskHandle.h"

#include "Quillbox/platform/concurrency/Cancellation.h"

#include <QLoggingCategory>

namespace quillbox {

namespace {
Q_LOGGING_CATEGORY(lcTask, "platform.concurrency")
}

TaskHandle::TaskHandle() = default;

TaskHandle::~TaskHandle()
{
    cancel();
}

TaskHandle::TaskHandle(TaskHandle &&other) noexcept
    : m_state(std::move(other.m_state))
{
}

TaskHandle &TaskHandle::operator=(TaskHandle &&other) noexcept
{
    if (this != &other) {
        // Must come before the state is replaced, or this handle could no longer reach the old
        // task's source.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

TaskHandle TaskHandle::start(Body body)
{
    TaskHandle handle;
    handle.m_state = std::make_shared<State>();
    run(std::move(body), handle.m_state);
    return handle;
}

// The body is a parameter, so a capturing lambda lives in this frame for as long as it runs.
QCoro::Task<> TaskHandle::run(Body body, std::shared_ptr<State> state)
{
    try {
        co_await body(state->source.token());
    } catch (const std::exception &error) {
        if (!isCancellation(std::current_exception()))
            qCWarning(lcTask) << "A task ended with an error nobody awaited:" << error.what();
    }
    state->finished = true;
}

void TaskHandle::cancel()
{
    if (m_state)
        m_state->source.cancel();
}

bool TaskHandle::isRunning() const
{
    return m_state && !m_state->finished;
}

bool TaskHandle::isCancelled() const
{
    return m_state && m_state->source.isCancelled();
}

CancellationToken TaskHandle::token() const
{
    // An empty handle gives a token that is never cancelled.
    return m_state ? m_state->source.token() : CancellationToken();
}

} // namespace quillbox
