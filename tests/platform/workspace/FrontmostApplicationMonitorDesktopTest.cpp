#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include "support/SpinUntil.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace quillbox;
using namespace std::chrono_literals;

namespace {

struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Connection connectToDisplay()
{
    Connection connection(xcb_connect(nullptr, nullptr));
    return xcb_connection_has_error(connection.get()) ? nullptr : std::move(connection);
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t activeWindowAtom(xcb_connection_t *connection)
{
    return atomNamed(connection, "_NET_ACTIVE_WINDOW");
}

// The window manager's active window comes back at the end of the case.
class ActiveWindowRestorer
{
public:
    explicit ActiveWindowRestorer(xcb_connection_t *connection)
        : m_connection(connection)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, rootOf(connection), activeWindowAtom(connection),
                                                    XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        if (reply && xcb_get_property_value_length(reply.get()) == 4)
            m_window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    }
    ~ActiveWindowRestorer()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, rootOf(m_connection), activeWindowAtom(m_connection),
                            XCB_ATOM_WINDOW, 32, 1, &m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// An unmapped window of its own client, which the window manager leaves alone, named the active one
// as the window manager would name it, with the process id given.
xcb_window_t activeWindowOf(xcb_connection_t *connection, xcb_window_t events = XCB_EVENT_MASK_NO_EVENT,
                            std::optional<quint32> pid = std::nullopt)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const xcb_window_t root = rootOf(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    if (pid)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atomNamed(connection, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &*pid);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, activeWindowAtom(connection), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    xcb_flush(connection);
    return window;
}

// Moves the window until the monitor tells of it.
bool geometryChangeIsHeard(xcb_connection_t *connection, xcb_window_t window)
{
    int changes = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&FrontmostApplicationMonitor::shared(),
                           &FrontmostApplicationMonitor::activeWindowGeometryChanged, [&] { ++changes; });
    quint32 x = 0;
    const bool heard = test::spinUntil(
        [&] {
            x = (x + 7) % 300;
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X, &x);
            xcb_flush(connection);
            return changes > 0;
        },
        10s);
    QObject::disconnect(counting);
    return heard;
}

// Moves the window once and waits, outside the event loop, until the server has moved it.
bool moveIsDone(xcb_connection_t *connection, xcb_window_t window, quint32 x)
{
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X, &x);
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        bool configured = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            configured = configured || (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
            std::free(event);
        }
        if (configured)
            return true;
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        poll(&socket, 1, int(std::max<qint64>(left.count(), 0)));
    }
    return false;
}

// A question asked of the display reads its answer and whatever the server sent before it: a move told
// just before is in the connection's queue then, not on its socket.
TEST(FrontmostApplicationMonitorDesktopTest, AMoveToldJustBeforeAQuestionToTheDisplayIsHeard)
{
    const Connection watcher = connectToDisplay();
    ASSERT_TRUE(watcher) << "no display";
    const ActiveWindowRestorer restorer(watcher.get());
    FrontmostApplicationMonitor &monitor = FrontmostApplicationMonitor::shared();
    const Connection mover = connectToDisplay();
    ASSERT_TRUE(mover);
    // The window is followed once its process is told active (a number no other window carries, each
    // time the case runs); the display has heard that once the monitor's next question is answered.
    static quint32 pid = 4'000'000;
    ++pid;
    const QObject listening;
    std::optional<qint64> activated;
    QObject::connect(&monitor, &FrontmostApplicationMonitor::applicationActivated, &listening,
                     [&](std::optional<qint64> active) { activated = active; });
    const xcb_window_t window = activeWindowOf(mover.get(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, pid);
    ASSERT_TRUE(test::spinUntil([&] { return activated == pid; }, 10s));
    ASSERT_TRUE(monitor.windowFrame(window));

    int changes = 0;
    QObject::connect(&monitor, &FrontmostApplicationMonitor::activeWindowGeometryChanged, &listening,
                     [&] { ++changes; });
    ASSERT_TRUE(moveIsDone(mover.get(), window, 150));
    ASSERT_TRUE(monitor.windowFrame(window));
    EXPECT_TRUE(test::spinUntil([&] { return changes > 0; }, 5s));
}

// The server gives the ids of a client that left to the next client: the active window of a program
// started after another closed may carry the id the monitor already follows.
TEST(FrontmostApplicationMonitorDesktopTest, AWindowWithTheIdOfOneThatClosedIsFollowedWhenActive)
{
    const Connection watcher = connectToDisplay();
    ASSERT_TRUE(watcher) << "no display";
    const ActiveWindowRestorer restorer(watcher.get());
    FrontmostApplicationMonitor::shared();

    Connection first = connectToDisplay();
    ASSERT_TRUE(first);
    const xcb_window_t closed = activeWindowOf(first.get());
    ASSERT_TRUE(geometryChangeIsHeard(first.get(), closed));
    // Known gone once the server tells another client that the window was destroyed.
    const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.get(), closed, XCB_CW_EVENT_MASK, &structure);
    std::free(xcb_get_input_focus_reply(watcher.get(), xcb_get_input_focus(watcher.get()), nullptr));
    first.reset();
    bool destroyed = false;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(watcher.get())) {
                destroyed = destroyed || (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
                std::free(event);
            }
            return destroyed;
        },
        10s));

    const Connection next = connectToDisplay();
    ASSERT_TRUE(next);
    const xcb_window_t opened = activeWindowOf(next.get());
    ASSERT_EQ(opened, closed) << "the server gave the new client other ids";
    EXPECT_TRUE(geometryChangeIsHeard(next.get(), opened));
}

} // namespace
