// Our frameless windows under a real window manager: the title bar moves them, the edges resize them.
#include "Quillbox/chrome/Mac_WindowChromeConfigurator.h"
#include "Quillbox/chrome/Mac_WindowTitleBar.h"
#include "Quillbox/design/Fonts.h"
#include "support/RunTool.h"
#include "support/SpinUntil.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quillbox {
namespace {

using namespace std::chrono_literals;
using test::xdotool;

// Counts the presses the program has been handed.
class PressCounter : public QObject
{
public:
    PressCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// Tells when another client has taken the pointer: X reports the start of an active grab to the window
// the pointer is in as a leave of the grab mode (a core event, or XInput 2's, which Qt selects instead
// where the server has it).
class PointerGrabWatch : public QAbstractNativeEventFilter
{
public:
    PointerGrabWatch()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (connection) {
            const char name[] = "XInputExtension";
            xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
                connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
            if (reply && reply->present)
                m_xinputOpcode = reply->major_opcode;
            std::free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PointerGrabWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool grabbed = false;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_LEAVE_NOTIFY) {
            if (reinterpret_cast<const xcb_leave_notify_event_t *>(event)->mode == XCB_NOTIFY_MODE_GRAB)
                grabbed = true;
        } else if (kind == XCB_GE_GENERIC && m_xinputOpcode >= 0) {
            // An XInput 2 leave: the extension's code, its event type at byte 8 and its mode at byte 14.
            const auto *bytes = reinterpret_cast<const uint8_t *>(event);
            uint16_t eventType = 0;
            std::memcpy(&eventType, bytes + 8, sizeof eventType);
            if (bytes[1] == m_xinputOpcode && eventType == xiLeave && bytes[14] == xiNotifyGrab)
                grabbed = true;
        }
        return false;
    }

private:
    static constexpr uint16_t xiLeave = 8;
    static constexpr uint8_t xiNotifyGrab = 1;
    int m_xinputOpcode = -1;
};

// Presses at one screen point, moves the pointer in steps and releases at another.
void drag(QPoint from, QPoint to)
{
    const PressCounter counter;
    const PointerGrabWatch grab;
    auto move = [](QPoint at) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    };
    move(from);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The press reaches the window, which asks the window manager to move or resize it; the manager
    // follows only the motions after it has taken the pointer, so the steps wait for that.
    ASSERT_TRUE(test::spinUntil([&] { return counter.presses > 0; }, 30s));
    EXPECT_TRUE(test::spinUntil([&] { return grab.grabbed; }, 30s)) << "the window manager never took the pointer";
    for (int step = 1; step <= 5; ++step)
        move(from + (to - from) * step / 5);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
}

// Shows the window at (100, 100), active, and waits until the program knows it is there. Qt may take
// the place from the window manager's frame before the frame is moved, and the manager tells nothing
// more when the window ends up where it asked to be: the window keeps the stale place (0, 0), so the
// points taken from it miss the window and the manager's drag starts from the wrong point. Asking for
// the place again is answered with the real one.
void showPlaced(QWidget &window)
{
    const QPoint place(100, 100);
    window.move(place);
    window.show();
    ASSERT_TRUE(test::spinUntil([&] { return window.isVisible() && window.isActiveWindow(); }, 30s));
    window.move(place);
    ASSERT_TRUE(test::spinUntil([&] { return window.frameGeometry().topLeft() == place; }, 30s))
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

class WindowChromeDesktopTest : public testing::Test
{
protected:
    void build(Mac_WindowChromeSizeMode mode)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new Mac_WindowTitleBar({.title = QStringLiteral("Library"), .font = Fonts::system(13)}, &window);
        layout->addWidget(bar);
        layout->addStretch(1);
        new Mac_WindowChromeConfigurator(mode, &window);
        ASSERT_NO_FATAL_FAILURE(showPlaced(window));
        settled = window.frameGeometry();
    }

    QWidget window;
    Mac_WindowTitleBar *bar = nullptr;
    QRect settled;
};

TEST_F(WindowChromeDesktopTest, DraggingTheTitleMovesTheWindow)
{
    build(Mac_WindowChromeSizeMode::minimum({400, 240}));
    const QPoint title = bar->mapToGlobal(bar->rect().center());
    drag(title, title + QPoint(120, 60));
    EXPECT_TRUE(test::spinUntil([&] { return window.pos() == settled.topLeft() + QPoint(120, 60); }, 10s))
        << window.pos().x() << "," << window.pos().y();
    EXPECT_EQ(window.size(), settled.size());
}

TEST_F(WindowChromeDesktopTest, TheEdgesResizeOnlyAResizableWindow)
{
    struct Case {
        const char *name;
        Mac_WindowChromeSizeMode mode;
        int growth;
    };
    const Case cases[] = {
        {"minimum", Mac_WindowChromeSizeMode::minimum({400, 240}), 80},
        {"fixed", Mac_WindowChromeSizeMode::fixed({400, 240}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        new Mac_WindowChromeConfigurator(c.mode, &window);
        ASSERT_NO_FATAL_FAILURE(showPlaced(window));
        const QRect before = window.geometry();
        const QPoint rightEdge(before.right() - 2, before.center().y());
        drag(rightEdge, rightEdge + QPoint(80, 0));
        if (c.growth > 0) {
            EXPECT_TRUE(test::spinUntil([&] { return window.width() == before.width() + c.growth; }, 10s))
                << window.width();
        } else {
            // Nothing to wait for: give the window manager a round trip, then the size must be unchanged.
            ASSERT_TRUE(xdotool({QStringLiteral("sleep"), QStringLiteral("0.3")}));
            EXPECT_EQ(window.size(), before.size());
        }
    }
}

} // namespace
} // namespace quillbox
