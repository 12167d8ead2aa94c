#include "support/CompositorKeyboard.h"
#include "support/NativeWaylandWindow.h"
#include "support/ProgramLaunch.h"
#include "support/ProgramOnDesktop.h"
#include "support/SpinUntil.h"
#include "support/TestPortalControl.h"

#include <gtest/gtest.h>

// The program on GNOME's compositor with Xwayland and qt6-wayland installed, as most users meet it, while a
// native Wayland application has the keyboard: the popup is an X11 window (the X tools find it on
// Xwayland), and it opens through the desktop portal's shortcut, or, where the desktop offers none,
// through a launch of the program.

namespace quillbox {
namespace {

using namespace quillbox::test;
using namespace std::chrono_literals;
namespace portal = test::TestPortalControl;

const QString started = QStringLiteral("BX: [AppDelegate] - INFO: Quillbox started");

class WaylandPopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QUILLBOX_TEST_PORTAL"))
            GTEST_SKIP() << "needs the Wayland session's portal backend";
        ASSERT_TRUE(keyboard.isReady()) << keyboard.error().toStdString();
        ASSERT_TRUE(portal::reset());
    }

    // The native window has the keyboard, and the program has started beside it.
    void startBesideNativeWindow(std::optional<ProgramLaunch> &program)
    {
        ASSERT_TRUE(spinUntil([&] { return native.printed(QStringLiteral("ready wayland")) && native.hasFocus(); }))
            << native.output().toStdString();
        program.emplace(QStringLiteral(QUILLBOX_PROGRAM), QStringList());
        ASSERT_TRUE(program->waitForOutput(started)) << program->output().toStdString();
    }

    CompositorKeyboard keyboard;
    NativeWaylandWindow native{QStringLiteral("Native editor")};
};

TEST_F(WaylandPopupTest, ThePortalsShortcutOpensThePopupOverANativeWindowAndASecondClosesIt)
{
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(true));
    std::optional<ProgramLaunch> program;
    startBesideNativeWindow(program);
    ASSERT_TRUE(spinUntil([] {
        const QList<portal::BoundShortcut> bound = portal::shortcuts();
        return bound.size() == 1 && bound.constFirst().description == QStringLiteral("Open Quillbox")
            && bound.constFirst().preferredTrigger == QStringLiteral("ALT+SHIFT+t");
    })) << "the hot key was not bound with the stored combination";
    ASSERT_TRUE(native.hasFocus());

    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-1")), 1);
    EXPECT_TRUE(spinUntil([&] { return popupIsMapped(program->processId()); }, 15s)) << program->output().toStdString();
    ASSERT_EQ(portal::activate(QStringLiteral("hotkey-1")), 1);
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(program->processId()); }, 15s));
}

TEST_F(WaylandPopupTest, WithoutTheDesktopsShortcutsASecondLaunchOpensThePopupAndAThirdClosesIt)
{
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(false));
    std::optional<ProgramLaunch> program;
    startBesideNativeWindow(program);

    ProgramLaunch second(QStringLiteral(QUILLBOX_PROGRAM), {});
    EXPECT_EQ(second.exitCode(), std::optional(0));
    EXPECT_TRUE(spinUntil([&] { return popupIsMapped(program->processId()); }, 15s)) << program->output().toStdString();
    ProgramLaunch third(QStringLiteral(QUILLBOX_PROGRAM), {});
    EXPECT_EQ(third.exitCode(), std::optional(0));
    EXPECT_TRUE(spinUntil([&] { return !popupIsMapped(program->processId()); }, 15s));
    ASSERT_TRUE(portal::setGlobalShortcutsOffered(true));
}

} // namespace
} // namespace quillbox
