#pragma once

#include "Quillbox/platform/concurrency/ManualScheduler.h"

namespace quillbox::test {

// A manual scheduler that is the shared one for as long as it lives, however the test ends:
//   test::ManualClock clock;   // Scheduler::shared() is this clock
//   clock.advance(1s);
class ManualClock : public ManualScheduler
{
public:
    ManualClock() { Scheduler::setShared(this); }
    explicit ManualClock(QDateTime start)
        : ManualScheduler(std::move(start))
    {
        Scheduler::setShared(this);
    }
    ~ManualClock() override { Scheduler::setShared(nullptr); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;
};

} // namespace quillbox::test
