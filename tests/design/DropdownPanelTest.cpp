/*
 * Drives dropdown widgets through synthetic mouse events, accessibility actions and a manual
 * clock, and checks what they report back. The fixture builds a panel holding one row over a shown
 * window, and its press helper sends events to the native window handle, so a press is judged by
 * its point against the panel and trigger frames. Dismissals arrive through a signal and are
 * counted, while the test or host decides what to do about them. Frames are meaningful only once
 * the panel is shown.
 */
#include "Quillbox/design/Mac_DropdownPanel.h"
#include "Quillbox/design/Mac_DropdownRow.h"
#include "Quillbox/design/Mac_DropdownSearchRow.h"
#include "support/ManualClock.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quillbox;

namespace {

// Frames are half-open: left and top belong to them, right and bottom do not. For x 10, width 100,
// the point 109.9 is inside and 110 is outside; with zero width both edges coincide, so no point
// can qualify.
TEST(Mac_DropdownPanel, ContainmentKeepsTheMinimumEdgesAndDropsTheMaximumOnes)
{
    struct Case {
        const char *name;
        QRectF frame;
        QPointF point;
        bool inside;
    };
    const QRectF frame(10, 20, 100, 50);
    const Case cases[] = {
        {"top-left corner", frame, {10, 20}, true},
        {"top edge", frame, {60, 20}, true},
        {"left edge", frame, {10, 40}, true},
        {"inside", frame, {109.9, 69.9}, true},
        {"right edge", frame, {110, 40}, false},
        {"bottom edge", frame, {60, 70}, false},
        {"just above", frame, {60, 19.9}, false},
        {"zero frame at the origin", QRectF(), {0, 0}, false},
        {"zero-width frame", QRectF(10, 20, 0, 50), {10, 30}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mac_DropdownPanel::frameContains(c.frame, c.point), c.inside);
    }
}

class DropdownPanelFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Showing the window also creates its native handle, which handle() needs and which is
        // null before that.
        window.resize(400, 300);
        window.show();
        content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // With no margins or spacing, the panel's height is the sum of its rows: 32 for one, 64
        // for two.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new Mac_DropdownRow(QStringLiteral("Friendly"), true));
        // The rectangle is the trigger's, x 20 to 100 and y 10 to 38. It ends above the panel,
        // which is placed at y 44, so the two can be pressed separately.
        panel = new Mac_DropdownPanel(200, QRectF(20, 10, 80, 28), content, &window);
        QObject::connect(panel, &Mac_DropdownPanel::dismissed, [this] { ++dismissals; });
        panel->move(20, 44);
    }

    // Sends a full press and release synchronously, so counts can be read as soon as it returns.
    // The same point serves as local and global position.
    void press(QObject *target, QPointF point, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(QEvent::MouseButtonPress, point, point, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

    QWindow *handle() { return window.windowHandle(); }

    QWidget window;
    QWidget *content = nullptr;
    Mac_DropdownPanel *panel = nullptr;
    int dismissals = 0;
};

TEST_F(DropdownPanelFixture, OutsidePressesDismissOncePerPress)
{
    // An unshown panel reports an empty frame even though it has already been moved.
    EXPECT_EQ(panel->globalFrame(), QRectF());
    panel->show();
    ASSERT_EQ(panel->globalFrame(), QRectF(20, 44, 200, 32));
    struct Case {
        const char *name;
        QPointF point;
        Qt::MouseButton button;
        int dismissals;
    };
    const Case cases[] = {
        {"inside the panel", {100, 60}, Qt::LeftButton, 0},
        {"on the trigger", {30, 20}, Qt::LeftButton, 0},
        {"the panel's top-left edge", {20, 44}, Qt::LeftButton, 0},
        {"the panel's bottom edge", {100, 76}, Qt::LeftButton, 1},
        {"elsewhere, left", {350, 250}, Qt::LeftButton, 1},
        {"elsewhere, right", {350, 250}, Qt::RightButton, 1},
        {"elsewhere, middle", {350, 250}, Qt::MiddleButton, 0},
    };
    // The panel is shown once for the whole table, so a dismissal must leave it up and still
    // listening; only the count is reset per case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dismissals = 0;
        press(handle(), c.point, c.button);
        EXPECT_EQ(dismissals, c.dismissals);
    }
}

TEST_F(DropdownPanelFixture, ThePanelFollowsItsContentsHeight)
{
    panel->show();
    ASSERT_EQ(panel->height(), 32);
    content->layout()->addWidget(new Mac_DropdownRow(QStringLiteral("Official"), false));
    // Adding a row to a visible layout queues its show and a relayout. No event loop runs here, so
    // these are delivered by hand before the height is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panel->height(), 64);
    EXPECT_EQ(panel->globalFrame(), QRectF(20, 44, 200, 64));
}

TEST_F(DropdownPanelFixture, APressWithoutAWindowPassesUntouched)
{
    panel->show();
    QObject noWindow;
    // This point dismisses when sent to the window handle, so only the target differs here.
    press(&noWindow, {350, 250});
    EXPECT_EQ(dismissals, 0);
}

TEST_F(DropdownPanelFixture, ShowingTwiceLeavesOneMonitorAndHidingRemovesIt)
{
    panel->show();
    panel->hide();
    EXPECT_FALSE(panel->hasEventMonitor());
    press(handle(), {350, 250});
    EXPECT_EQ(dismissals, 0);
    panel->show();
    panel->hide();
    panel->show();
    EXPECT_TRUE(panel->hasEventMonitor());
    // A monitor left over from the earlier show would count this single press twice.
    press(handle(), {350, 250});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(DropdownPanelFixture, ThePressStillReachesItsTarget)
{
    auto *row = new Mac_DropdownRow(QStringLiteral("Other"), false, &window);
    row->setGeometry(250, 200, 120, 32);
    row->show();
    int clicks = 0;
    QObject::connect(row, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    panel->show();
    // The point lies within the row, which spans x 250 to 370 and y 200 to 232, and outside the
    // panel. The click also needs the release that press() sends.
    press(handle(), {300, 210});
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(Mac_DropdownPanel, AHostMayDeleteThePanelFromItsDismissCallback)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QPointer<Mac_DropdownPanel> panel;
    panel = new Mac_DropdownPanel(120, QRectF(), new QWidget, &window);
    // Deletes the sender while its own signal is being emitted, so the panel must not touch its
    // members after emitting. The QPointer turns null on deletion, which the final check relies
    // on.
    QObject::connect(panel, &Mac_DropdownPanel::dismissed, [&panel] { delete panel.data(); });
    panel->show();
    const QPointF point(250, 150);
    QMouseEvent event(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &event);
    EXPECT_TRUE(panel.isNull());
}

// A screen reader hears a row by its title and can press it as a pointer would.
TEST(Mac_DropdownRow, AReaderHearsTheRowByItsTitleAndCanPressIt)
{
    Mac_DropdownRow row(QStringLiteral("French"), false);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("French"));
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    int clicks = 0;
    QObject::connect(&row, &QAbstractButton::clicked, [&] { ++clicks; });
    actions->doAction(QAccessibleActionInterface::pressAction());
    // No events are processed after the action, so the click has to happen within doAction itself.
    EXPECT_EQ(clicks, 1);
}

TEST(Mac_DropdownSearchRow, TakesTheFocusShortlyAfterItIsShown)
{
    // Declared outside the inner scope so that the clock outlives the window and the row.
    test::ManualClock scheduler;
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The window's own first field holds the focus until the row takes it.
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        auto *row = new Mac_DropdownSearchRow(QStringLiteral("Search languages"), &window);
        layout->addWidget(row);
        QString typed;
        QObject::connect(row, &Mac_DropdownSearchRow::queryChanged, [&typed](const QString &q) { typed = q; });
        window.show();
        // A field reports focus only while its window is the active one.
        QApplication::setActiveWindow(&window);
        other->setFocus();
        EXPECT_FALSE(row->field()->hasFocus());
        // Stops one millisecond short of the 20 ms delay; the next advance reaches it exactly,
        // pinning the delay from both sides.
        scheduler.advance(std::chrono::milliseconds(19));
        EXPECT_FALSE(row->field()->hasFocus());
        scheduler.advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(row->field()->hasFocus());
        row->field()->insert(QStringLiteral("ger"));
        EXPECT_EQ(typed, QStringLiteral("ger"));
    }
}

} // namespace
