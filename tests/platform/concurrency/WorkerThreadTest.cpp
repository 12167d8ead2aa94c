#include "Quillbox/platform/concurrency/WorkerThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

using namespace quillbox;

namespace {

// What main's return does to the application object, then the exit code says what had run by then:
// the statics the work uses are destroyed right after.
[[noreturn]] void endApplicationAndExit(const std::atomic<int> &started, const std::atomic<int> &finished)
{
    QCoreApplication::instance()->~QCoreApplication();
    std::_Exit(started == 1 && finished == 1 ? 0 : 1);
}

TEST(WorkerThreadDeathTest, TheApplicationsEndWaitsForRunningWorkAndDropsWhatHasNotStarted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QThreadPool *pool = WorkerThread::create(QStringLiteral("worker under test"));
            std::atomic<int> started = 0;
            std::atomic<int> finished = 0;
            std::atomic<bool> running = false;
            const auto work = [&] {
                ++started;
                running = true;
                // Long enough that the application ends while it runs.
                QThread::msleep(200);
                ++finished;
            };
            pool->start(work);
            pool->start(work);
            while (!running)
                QThread::yieldCurrentThread();
            endApplicationAndExit(started, finished);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
