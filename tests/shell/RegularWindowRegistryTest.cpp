/*
 * Checks how the registry sets the activation policy and serves requests to bring a window to the
 * front. Appearing and disappearing decide which windows count as open, while registering supplies
 * the window object. A request made before its window is registered stays pending and is retried
 * through the shared scheduler until the window registers, disappears or the time runs out. The
 * manual clock steps through those retries without real waiting.
 */
#include "Quillbox/shell/RegularWindowRegistry.h"
#include "Quillbox/platform/application/ApplicationActivation.h"
#include "Quillbox/platform/concurrency/ManualScheduler.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using Policy = ApplicationActivation::Policy;

class RegularWindowRegistryTest : public testing::Test
{
protected:
    RegularWindowRegistryTest() { Scheduler::setShared(&clock); }
    // Clears the shared pointer while the clock is still alive, since members are destroyed after
    // this body.
    ~RegularWindowRegistryTest() override { Scheduler::setShared(nullptr); }

    ManualScheduler clock;
    ApplicationActivation activation;
    // Declared after the activation it points to, so it is destroyed first.
    RegularWindowRegistry registry{&activation};
};

TEST_F(RegularWindowRegistryTest, ThePolicyIsRegularWhileAnyRegularWindowIsOpen)
{
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);
    registry.regularWindowAppeared(Mac_RegularWindowID::library);
    registry.regularWindowAppeared(Mac_RegularWindowID::settings);
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular);
    // Closing one of two windows has to leave the policy alone; it falls back when the last one
    // goes.
    registry.regularWindowDisappeared(Mac_RegularWindowID::library);
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular);
    registry.regularWindowDisappeared(Mac_RegularWindowID::settings);
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);
    // A window that was never open changes nothing, and the rule still runs.
    registry.regularWindowDisappeared(Mac_RegularWindowID::checkerOnboarding);
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);
}

TEST_F(RegularWindowRegistryTest, ARequestForAWindowThatNeverRegistersEndsAfterEightTenthsOfASecond)
{
    // No window has appeared, so the request by itself makes the application regular.
    registry.bringRegularWindowToFront(Mac_RegularWindowID::settings);
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular) << "regular before the window exists";
    // At 720 ms one retry is still due. The next 80 ms bring the total to 800, where the request
    // is dropped and nothing more is scheduled.
    clock.advance(720ms);
    EXPECT_TRUE(registry.pendingFrontRequests().contains(Mac_RegularWindowID::settings));
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(80ms);
    EXPECT_TRUE(registry.pendingFrontRequests().isEmpty());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(activation.activationPolicy(), Policy::Regular) << "until the policy rule runs again";
}

TEST_F(RegularWindowRegistryTest, AWindowRegisteredBeforeOrDuringTheRequestIsFronted)
{
    // Minimised, so that fronting shows on the window itself: it comes back.
    QWindow library;
    library.setWindowStates(Qt::WindowMinimized);
    registry.registerRegularWindow(&library, Mac_RegularWindowID::library);
    EXPECT_TRUE(library.windowStates() & Qt::WindowMinimized) << "registering alone fronts nothing";
    registry.bringRegularWindowToFront(Mac_RegularWindowID::library);
    EXPECT_FALSE(library.windowStates() & Qt::WindowMinimized) << "the library was not fronted";
    EXPECT_EQ(clock.pendingCount(), 0) << "fronted at the first attempt, no retry";
    EXPECT_TRUE(registry.pendingFrontRequests().isEmpty());

    QWindow settings;
    settings.setWindowStates(Qt::WindowMinimized);
    registry.bringRegularWindowToFront(Mac_RegularWindowID::settings);
    // The request outlasts the attempts made in these 160 ms because no window has been registered
    // for it.
    clock.advance(160ms);
    registry.registerRegularWindow(nullptr, Mac_RegularWindowID::settings);
    EXPECT_TRUE(registry.pendingFrontRequests().contains(Mac_RegularWindowID::settings)) << "no window, no effect";
    // The clock does not move between registering and the checks, so registering itself has to
    // serve the waiting request.
    registry.registerRegularWindow(&settings, Mac_RegularWindowID::settings);
    EXPECT_FALSE(settings.windowStates() & Qt::WindowMinimized) << "the settings window was not fronted";
    EXPECT_TRUE(registry.pendingFrontRequests().isEmpty());
    EXPECT_EQ(registry.registeredWindow(Mac_RegularWindowID::settings), &settings);
    // The next attempt finds it registered, fronts it once more and stops retrying.
    clock.advance(80ms);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(RegularWindowRegistryTest, DisappearingForgetsTheWindowAndItsRequest)
{
    QWindow window;
    registry.regularWindowAppeared(Mac_RegularWindowID::imageTranslate);
    registry.registerRegularWindow(&window, Mac_RegularWindowID::imageTranslate);
    // The library neither appeared nor registered, so its disappearance below has just a pending
    // request to drop.
    registry.bringRegularWindowToFront(Mac_RegularWindowID::library);
    registry.regularWindowDisappeared(Mac_RegularWindowID::imageTranslate);
    registry.regularWindowDisappeared(Mac_RegularWindowID::library);
    EXPECT_EQ(registry.registeredWindow(Mac_RegularWindowID::imageTranslate), nullptr);
    EXPECT_TRUE(registry.pendingFrontRequests().isEmpty());
    EXPECT_TRUE(registry.openRegularWindows().isEmpty());
    // The request had made the application regular. Disappearing applies the policy rule again,
    // and with no window open it returns to accessory.
    EXPECT_EQ(activation.activationPolicy(), Policy::Accessory);
    // The retry still due finds no request and no window and ends.
    clock.advance(800ms);
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
} // namespace quillbox
