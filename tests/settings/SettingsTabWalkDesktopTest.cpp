#include "Quillbox/checker/model/Mac_CheckerSettingsStore.h"
#include "Quillbox/settings/Mac_SettingsView.h"
#include "Quillbox/shell/Mac_GlobalHotkeyService.h"
#include "settings/SharedCheckerStoresReset.h"
#include "support/FakeCloudAuth.h"
#include "support/FakeGlobalHotKeys.h"
#include "support/ProgramOnDesktop.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"
#include "support/TabWalk.h"
#include "support/WindowHost.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using test::AccessibleControl;
using test::TabWalk;
using test::WindowHost;

const QString windowTitle = QStringLiteral("Quillbox Settings");

// The settings window the walks below go through, shown only in the walk's own copy of this binary,
// in a window as the program makes it, with checking on so that every page of the assistant is open.
class SettingsTabWalkHost : public testing::TestWithParam<bool>
{
};

TEST_P(SettingsTabWalkHost, SettingsWindow)
{
    if (!WindowHost::isHost())
        GTEST_SKIP() << "shown only for the Tab walk, in a process of its own";
    test::FakeCloudAuth auth;
    test::SharedCheckerStoresReset checkerStores;
    if (GetParam())
        auth.setCurrentUser(CloudUser(QStringLiteral("uid-ada"), QStringLiteral("ada@example.com"), false));
    Mac_CheckerSettingsStore::shared().setIsEnabled(true);
    test::FakeGlobalHotKeys hotKeys;
    Mac_GlobalHotkeyService service(&hotKeys);
    QWidget window(nullptr, Qt::Window);
    window.setWindowTitle(windowTitle);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Mac_SettingsView({.hotkeys = &service}));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    WindowHost::serve();
}

INSTANTIATE_TEST_SUITE_P(SignedInOrNot, SettingsTabWalkHost, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("SignedIn") : std::string("SignedOut");
                         });

class SettingsTabWalkDesktopTest : public testing::TestWithParam<bool>
{
};

// Each page shown from the sidebar by the keyboard, then walked with Tab: every control reached, each
// with a name to speak, and focus back on the sidebar's row for the next page.
TEST_P(SettingsTabWalkDesktopTest, TabReachesEveryControlOfEveryPageAndEachHasANameToSpeak)
{
    WindowHost host(QStringLiteral("SignedInOrNot/SettingsTabWalkHost.SettingsWindow/")
                    + (GetParam() ? QStringLiteral("SignedIn") : QStringLiteral("SignedOut")));
    ASSERT_TRUE(host.start());
    const qint64 pid = host.pid();
    // The window the sidebar is in, the application's child.
    std::optional<Mac_AXElement> window;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            window = test::elementNamed(pid, {QStringLiteral("page tab list"), QStringLiteral("Settings sections")});
            return window.has_value();
        },
        30s));
    while (!window->parent().isNull() && window->parent().roleName() != QStringLiteral("application"))
        window = window->parent();
    EXPECT_EQ(window->name(), windowTitle);

    // The sidebar's rows from the top, with how many presses of Down bring each page from the one before:
    // the assistant's own first row shows the page its section row showed.
    const struct {
        const char *row;
        int downs;
    } pages[] = {{"General", 0}, {"Assistant", 1}, {"Assistant: Custom rules", 2}, {"Assistant: Library", 1},
                 {"Account", 1}, {"Support", 1}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.row);
        const AccessibleControl tab(QStringLiteral("page tab"), QString::fromLatin1(page.row));
        for (int press = 0; press < page.downs; ++press)
            ASSERT_TRUE(test::xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
        ASSERT_TRUE(test::spinUntil([&] { return test::isFocused(pid, tab); }, 30s))
            << "the keyboard is on the sidebar's row";
        const TabWalk walk = TabWalk::walk(*window);
        EXPECT_TRUE(walk.isClean()) << walk.report().toStdString();
        ASSERT_FALSE(walk.stops.isEmpty());
        EXPECT_EQ(walk.stops.first().role, tab.role);
        EXPECT_EQ(walk.stops.first().name, tab.name) << walk.report().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SignedInOrNot, SettingsTabWalkDesktopTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("SignedIn") : std::string("SignedOut");
                         });

} // namespace
} // namespace quillbox
