/*
 * Tests timers and sleep() against a clock moved by hand, then the shared scheduler against real
 * time. Advancing the manual clock runs the callbacks that fall due, so the first tests need no
 * real waiting. sleep() is given no scheduler and still follows the fixture's clock, so the
 * fixture has to exist before a sleep starts.
 */
#include "Quillbox/platform/concurrency/CancellationSource.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "support/ManualClock.h"
#include "support/SpinUntil.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

struct ManualClock : testing::Test {
    test::ManualClock scheduler;
};

} // namespace

TEST_F(ManualClock, AdvanceRunsDueTimersInOrderWithTheClockAtTheirDueTime)
{
    const QDateTime start = scheduler.now();
    QStringList fired;
    scheduler.schedule(300ms, [&] { fired << QStringLiteral("c@%1").arg(start.msecsTo(scheduler.now())); });
    scheduler.schedule(100ms, [&] {
        fired << QStringLiteral("a@%1").arg(start.msecsTo(scheduler.now()));
        // Scheduled by a callback and due inside the same step: runs too.
        scheduler.schedule(50ms, [&] { fired << QStringLiteral("b@%1").arg(start.msecsTo(scheduler.now())); });
    });
    const auto cancelled = scheduler.schedule(200ms, [&] { fired << QStringLiteral("cancelled"); });
    scheduler.cancel(cancelled);

    // From 0 to 250 the clock stops at 100 for a, which schedules b for 150, and then at 150 for
    // b. The timer at 200 was cancelled and the one at 300 is not due yet.
    scheduler.advance(250ms);
    EXPECT_EQ(fired, (QStringList{"a@100", "b@150"}));
    EXPECT_EQ(start.msecsTo(scheduler.now()), 250);
    scheduler.advance(50ms);
    EXPECT_EQ(fired.last(), QStringLiteral("c@300"));
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ManualClock, SleepEndsWhenTheClockPassesOrAtTheTurnAfterCancellation)
{
    struct Case {
        const char *name;
        std::chrono::milliseconds duration;
        bool cancel;
        bool expectedElapsed;
    };
    const Case cases[] = {
        {"full duration", 500ms, false, true},
        {"cancelled", 500ms, true, false},
        {"zero is immediate", 0ms, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CancellationSource source;
        std::optional<bool> elapsed;
        // Captures nothing, and takes duration and token by value, so both live in the coroutine's
        // frame while it sleeps. The result is written through a reference to this iteration's
        // local.
        [](std::chrono::milliseconds d, CancellationToken token, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await sleep(d, token);
        }(c.duration, source.token(), elapsed);

        if (c.duration.count() > 0) {
            // Stops one millisecond short, at 499 of 500, so the sleep is still pending when it is
            // either cancelled or completed.
            scheduler.advance(c.duration - 1ms);
            EXPECT_FALSE(elapsed.has_value());
            if (c.cancel) {
                source.cancel();
                EXPECT_FALSE(elapsed.has_value()) << "cancellation resumes from a clean stack";
                test::spinOnce();
                EXPECT_EQ(scheduler.pendingCount(), 0) << "the timer is cancelled too";
            } else {
                scheduler.advance(1ms);
            }
        }
        // For zero neither the clock nor the event loop has moved, so the sleep must have finished
        // inside the call above.
        ASSERT_TRUE(elapsed.has_value());
        EXPECT_EQ(*elapsed, c.expectedElapsed);
    }
}

TEST(RealScheduler, FiresAfterTheDelayAndNotWhenCancelled)
{
    Scheduler &scheduler = Scheduler::shared();
    bool fired = false;
    bool cancelledFired = false;
    const QDateTime before = scheduler.now();
    scheduler.schedule(20ms, [&] { fired = true; });
    // Due at 10 ms, before the other timer. Once the 20 ms timer has fired, this one would have
    // fired as well had the cancel failed.
    scheduler.cancel(scheduler.schedule(10ms, [&] { cancelledFired = true; }));
    ASSERT_TRUE(test::spinUntil([&] { return fired; }));
    EXPECT_GE(before.msecsTo(scheduler.now()), 20);
    EXPECT_FALSE(cancelledFired);
}
