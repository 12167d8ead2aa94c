// The pointer monitor on a real X server: what another client does with the pointer reaches it as a
// move, a wheel turn or a press, and nothing once it stopped.
#include "Quillbox/platform/input/X11PointerEventMonitor.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace std::chrono_literals;
using test::xdotool;

namespace {

TEST(X11PointerEventMonitorDesktopTest, MovesWheelTurnsAndPressesAreHeardUntilStopped)
{
    X11PointerEventMonitor monitor;
    int moved = 0;
    int scrolled = 0;
    int pressed = 0;
    // Parks the pointer away from 300,200 before the monitor starts, so that the first case is a
    // real change of position wherever the pointer stood.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")}));
    QObject::connect(&monitor, &X11PointerEventMonitor::moved, [&] { ++moved; });
    QObject::connect(&monitor, &X11PointerEventMonitor::scrolled, [&] { ++scrolled; });
    QObject::connect(&monitor, &X11PointerEventMonitor::pressed, [&] { ++pressed; });
    ASSERT_TRUE(monitor.start());

    struct Case {
        const char *name;
        QStringList arguments;
        int *counter;
    };
    const Case cases[] = {
        {"a move", {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")}, &moved},
        {"a wheel turn", {QStringLiteral("click"), QStringLiteral("5")}, &scrolled},
        {"a right press", {QStringLiteral("click"), QStringLiteral("3")}, &pressed},
        {"a left press", {QStringLiteral("click"), QStringLiteral("1")}, &pressed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only a rise over the count before the command is asked for, since one command may be
        // heard as more than one signal.
        const int before = *c.counter;
        ASSERT_TRUE(xdotool(c.arguments));
        EXPECT_TRUE(test::spinUntil([&] { return *c.counter > before; }, 10s));
    }
    // X reports a wheel turn as a click of button 5. Had the monitor also counted it as a press,
    // the right and left clicks would bring this to 3.
    EXPECT_EQ(pressed, 2) << "a wheel turn is no press";

    monitor.stop();
    const int heard = moved + scrolled + pressed;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    // The condition never holds, so this waits the full 500 ms. An event still on its way after
    // the stop gets time to arrive and spoil the count.
    test::spinUntil([] { return false; }, 500ms);
    EXPECT_EQ(moved + scrolled + pressed, heard);
}

} // namespace
