#include "library/ui/LibraryViewFixture.h"
#include "support/ProgramOnDesktop.h"
#include "support/TabWalk.h"
#include "support/WindowHost.h"

#include <QTest>

using namespace quillbox;

namespace {

using test::AccessibleControl;
using test::TabWalk;
using test::WindowHost;

class LibraryTabWalkHost : public test::LibraryViewFixture
{
};

// The window the walk below goes through, shown only in the walk's own copy of this binary.
TEST_F(LibraryTabWalkHost, LibraryWithEntriesAndTags)
{
    if (!WindowHost::isHost())
        GTEST_SKIP() << "shown only for the Tab walk, in a process of its own";
    addSampleLibrary();
    const std::unique_ptr<Mac_LibraryView> view = makeView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    WindowHost::serve();
}

TEST(LibraryTabWalkDesktopTest, TabReachesEveryControlOfTheLibraryAndEachHasANameToSpeak)
{
    WindowHost host(QStringLiteral("LibraryTabWalkHost.LibraryWithEntriesAndTags"));
    ASSERT_TRUE(host.start());
    const TabWalk walk = TabWalk::walk(host.pid(), test::libraryWindow());
    EXPECT_TRUE(walk.isClean()) << walk.report().toStdString();

    // The controls that were out of reach, each met in the order of the layout: the sidebar's rows and
    // their menus, the list's selected row and its bookmark, then the detail pane's actions.
    const QList<AccessibleControl> order{
        {QStringLiteral("push button"), QStringLiteral("Saved")},
        {QStringLiteral("push button"), QStringLiteral("More for Saved")},
        {QStringLiteral("push button"), QStringLiteral("Greetings")},
        {QStringLiteral("text"), QStringLiteral("Search library")},
        {QStringLiteral("list item"), QStringLiteral("house, Haus")},
        {QStringLiteral("push button"), QStringLiteral("Remove from Saved")},
        {QStringLiteral("push button"), QStringLiteral("Delete")},
        {QStringLiteral("push button"), QStringLiteral("Speak")},
        {QStringLiteral("push button"), QStringLiteral("Copy")},
        {QStringLiteral("push button"), QStringLiteral("Add tag")},
    };
    EXPECT_EQ(walk.outOfOrder(order).toStdString(), "") << walk.report().toStdString();
}

} // namespace
