#pragma once

#include "Quillbox/platform/concurrency/CancellationSource.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace quillbox {

// The handle an owner keeps for a task it started: cancelling it, replacing it or destroying it
// cancels the task's token. The task itself runs on until its next await point notices.
class TaskHandle
{
public:
    using Body = std::function<QCoro::Task<>(CancellationToken)>;

    TaskHandle();
    ~TaskHandle();
    TaskHandle(TaskHandle &&other) noexcept;
    TaskHandle &operator=(TaskHandle &&other) noexcept;
    TaskHandle(const TaskHandle &) = delete;
    TaskHandle &operator=(const TaskHandle &) = delete;

    // Starts the body at once (it runs up to its first suspension before this returns).
    // A cancellation (isCancellation) escaping the body ends it quietly; any other escaping error is logged.
    static TaskHandle start(Body body);

    void cancel();
    bool isRunning() const;
    bool isCancelled() const;
    CancellationToken token() const;

private:
    struct State {
        CancellationSource source;
        bool finished = false;
    };

    static QCoro::Task<> run(Body body, std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quillbox
