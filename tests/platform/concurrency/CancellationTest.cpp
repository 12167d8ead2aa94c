/*
 * Checks the cancellation primitives and the task that is built on them. A CancellationSource
 * flips the tokens it hands out and runs their callbacks, and a TaskHandle starts a coroutine with
 * such a token and cancels it when the handle is cancelled, replaced or destroyed. Tasks start
 * running inside start(), and a cancelled sleep resumes through the event loop, so those tests
 * spin before they look at the result.
 */
#include "Quillbox/platform/concurrency/CancellationSource.h"
#include "Quillbox/platform/concurrency/CancelledError.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "Quillbox/platform/concurrency/TaskHandle.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

TEST(Cancellation, CallbacksRunOnceInOrderAndLateOnesRunAtOnce)
{
    CancellationSource source;
    const CancellationToken token = source.token();
    QStringList calls;
    token.onCancelled([&] { calls << "first"; });
    // The returned id is what removeCallback() takes. This one sits between two others to show
    // that removing it leaves their order alone.
    const auto removed = token.onCancelled([&] { calls << "removed"; });
    token.onCancelled([&] { calls << "second"; });
    token.removeCallback(removed);

    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    EXPECT_TRUE(token.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);

    // After cancellation the callback runs inside this call. Nothing stays registered, so the id
    // is 0.
    EXPECT_EQ(token.onCancelled([&] { calls << "late"; }), 0u);
    EXPECT_EQ(calls.last(), QStringLiteral("late"));
    // A token made without a source reads as not cancelled.
    EXPECT_FALSE(CancellationToken().isCancelled());
}

TEST(TaskHandle, OwnerCancelsByCancelReplaceOrDestroy)
{
    enum class How { Cancel, Replace, Destroy };
    struct Case {
        const char *name;
        How how;
    };
    const Case cases[] = {{"cancel", How::Cancel}, {"replace", How::Replace}, {"destroy", How::Destroy}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        bool cancelled = false;
        auto handle = std::make_unique<TaskHandle>(TaskHandle::start([&](CancellationToken token) -> QCoro::Task<> {
            // sleep() gives false when the token ended it and true when the time passed, so
            // cancelled becomes true just for an early wake-up.
            cancelled = !co_await sleep(10s, token);
            finished = true;
        }));
        EXPECT_TRUE(handle->isRunning());
        switch (c.how) {
        case How::Cancel:
            handle->cancel();
            break;
        // Assigning over the handle gives up the old task, which must cancel it as destroying the
        // handle would. The new task does nothing and ends at once.
        case How::Replace:
            *handle = TaskHandle::start([](CancellationToken) -> QCoro::Task<> { co_return; });
            break;
        case How::Destroy:
            handle.reset();
            break;
        }
        ASSERT_TRUE(test::spinUntil([&] { return finished; }));
        EXPECT_TRUE(cancelled);
        // After a replacement the handle stands for the other task, and after a destroy it is
        // null, so this check fits the cancel case alone.
        if (handle && c.how == How::Cancel) {
            EXPECT_FALSE(handle->isRunning());
        }
    }
}

TEST(TaskHandle, CapturedStateLivesUntilTheBodyEnds)
{
    bool finished = false;
    QString seen;
    {
        const QString captured = QStringLiteral("kept alive");
        // The closure passed to start() is a temporary, and the body reads captured after it has
        // been suspended. That works because the task keeps the callable alive until the body
        // ends.
        auto handle = TaskHandle::start([captured, &seen, &finished](CancellationToken) -> QCoro::Task<> {
            co_await sleep(1ms);
            seen = captured;
            finished = true;
        });
        ASSERT_TRUE(test::spinUntil([&] { return finished; }));
    }
    EXPECT_EQ(seen, QStringLiteral("kept alive"));
}

TEST(TaskHandle, ErrorsEndTheTaskQuietly)
{
    bool reached = false;
    auto handle = TaskHandle::start([&](CancellationToken token) -> QCoro::Task<> {
        reached = true;
        token.throwIfCancelled();
        throw std::runtime_error("nobody awaits this");
        // Not reached, but the keyword makes the lambda a coroutine. Without it the exception
        // would leave a plain function call instead of ending a task.
        co_return;
    });
    EXPECT_TRUE(reached);
    EXPECT_FALSE(handle.isRunning());
}
