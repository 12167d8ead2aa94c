#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include "Quillbox/platform/workspace/ApplicationIdResolver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillbox {

namespace {

struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

} // namespace

FrontmostApplicationMonitor &FrontmostApplicationMonitor::shared()
{
    static auto *const monitor = new FrontmostApplicationMonitor;
    return *monitor;
}

FrontmostApplicationMonitor::FrontmostApplicationMonitor()
    : QObject(QCoreApplication::instance())
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    m_pidAtom = internAtom(connection, "_NET_WM_PID");
    m_clientListAtom = internAtom(connection, "_NET_CLIENT_LIST");
    m_windowTypeAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    m_normalTypeAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    m_stateAtom = internAtom(connection, "_NET_WM_STATE");
    m_skipTaskbarAtom = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // The root's property changes and the active window's configure events: this connection sees
    // nothing else.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    const std::optional<quint32> active = activeWindow();
    followActiveWindow(active);
    m_activePid = windowPid(active.value_or(0));
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FrontmostApplicationMonitor::readEvents);
    readQueuedEventsLater();
}

FrontmostApplicationMonitor::~FrontmostApplicationMonitor()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void FrontmostApplicationMonitor::readEvents()
{
    m_readPosted = false;
    const QScopedValueRollback reading(m_reading, true);
    // The replies read while events are handled (here and by the listeners) can take further events off
    // the socket, which the notifier then never reports: handling goes on until none is left.
    while (xcb_generic_event_t *first = xcb_poll_for_event(m_connection)) {
        bool activeChanged = false;
        bool configured = false;
        for (xcb_generic_event_t *event = first; event; event = xcb_poll_for_event(m_connection)) {
            // A move of the frame reaches a managed window as the window manager's synthetic event.
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                activeChanged = activeChanged || property->atom == m_activeAtom;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                configured = configured || (configure->window == m_followedWindow && m_followedWindow != 0);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            break;
        if (activeChanged) {
            const std::optional<quint32> window = activeWindow();
            followActiveWindow(window);
            const std::optional<qint64> pid = windowPid(window.value_or(0));
            if (pid != m_activePid) {
                m_activePid = pid;
                Q_EMIT applicationActivated(pid);
            }
        }
        if (configured)
            Q_EMIT activeWindowGeometryChanged();
    }
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

void FrontmostApplicationMonitor::readQueuedEventsLater()
{
    // A reply waited for outside readEvents takes the events the server sent before it off the socket
    // too, into the connection's queue, where the notifier never sees them. They are read at the next
    // turn of the event loop; else a move or a change of the active window would go unheard until
    // another event came.
    if (m_reading || m_readPosted)
        return;
    m_readPosted = true;
    QMetaObject::invokeMethod(this, &FrontmostApplicationMonitor::readEvents, Qt::QueuedConnection);
}

void FrontmostApplicationMonitor::followActiveWindow(std::optional<quint32> window)
{
    const quint32 next = window.value_or(0);
    // Each client has its own event mask on a window: clearing ours leaves the application's alone. A
    // window already gone answers with an error event, which readEvents drops. The id followed is asked
    // for again too: the server gives the ids of a client that left to the next one, so the window named
    // active now may be a new one with the id of a window gone, or of one that did not exist yet.
    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (m_followedWindow != 0 && m_followedWindow != next)
        xcb_change_window_attributes(m_connection, m_followedWindow, XCB_CW_EVENT_MASK, &none);
    if (next != 0)
        xcb_change_window_attributes(m_connection, next, XCB_CW_EVENT_MASK, &structure);
    xcb_flush(m_connection);
    m_followedWindow = next;
}

std::optional<FrontmostApplicationMonitor::Info> FrontmostApplicationMonitor::frontmostApplicationInfo()
{
    if (!m_connection)
        return std::nullopt;
    const std::optional<quint32> window = activeWindow();
    const std::optional<qint64> pid = window ? windowPid(*window) : std::nullopt;
    if (!pid)
        return std::nullopt;
    Info info;
    info.pid = *pid;
    const QString windowClassName = windowClass(*window);
    if (!windowClassName.isEmpty())
        info.name = windowClassName;
    info.appId = ApplicationIdResolver::shared().applicationId({*pid, windowClassName});
    return info;
}

std::optional<FrontmostApplicationMonitor::ActiveWindow> FrontmostApplicationMonitor::activeWindowNow()
{
    const std::optional<quint32> window = activeWindow();
    if (!window)
        return std::nullopt;
    return ActiveWindow{*window, windowPid(*window)};
}

std::optional<QRect> FrontmostApplicationMonitor::windowFrame(quint32 window)
{
    if (!m_connection || window == 0)
        return std::nullopt;
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, window);
    const xcb_translate_coordinates_cookie_t placeCookie
        = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometryCookie, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(m_connection, placeCookie, nullptr));
    readQueuedEventsLater();
    if (!geometry || !place)
        return std::nullopt;
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QList<FrontmostApplicationMonitor::Info> FrontmostApplicationMonitor::runningApplications()
{
    QList<Info> applications;
    if (!m_connection || m_clientListAtom == XCB_ATOM_NONE)
        return applications;
    for (const quint32 window : windowList(m_root, m_clientListAtom, XCB_ATOM_WINDOW)) {
        const std::optional<qint64> pid = windowPid(window);
        if (!pid || !isApplicationWindow(window)
            || std::any_of(applications.cbegin(), applications.cend(),
                           [&](const Info &info) { return info.pid == *pid; }))
            continue;
        Info info;
        info.pid = *pid;
        const QString windowClassName = windowClass(window);
        if (!windowClassName.isEmpty())
            info.name = windowClassName;
        info.appId = ApplicationIdResolver::shared().applicationId({*pid, windowClassName});
        applications.append(info);
    }
    return applications;
}

bool FrontmostApplicationMonitor::hasWindows(qint64 pid)
{
    if (!m_connection || m_clientListAtom == XCB_ATOM_NONE)
        return false;
    const QList<quint32> windows = windowList(m_root, m_clientListAtom, XCB_ATOM_WINDOW);
    return std::any_of(windows.cbegin(), windows.cend(), [&](quint32 window) { return windowPid(window) == pid; });
}

QList<quint32> FrontmostApplicationMonitor::windowList(quint32 window, quint32 property, quint32 type)
{
    // Far more than a desktop holds; a longer list is cut, never read past.
    constexpr quint32 maximumItems = 4096;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, maximumItems), nullptr));
    readQueuedEventsLater();
    QList<quint32> items;
    if (!reply || reply->format != 32)
        return items;
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items.append(values[i]);
    return items;
}

bool FrontmostApplicationMonitor::isApplicationWindow(quint32 window)
{
    // Without a type a managed top-level window counts as normal.
    const QList<quint32> types = windowList(window, m_windowTypeAtom, XCB_ATOM_ATOM);
    if (!types.isEmpty() && !types.contains(m_normalTypeAtom))
        return false;
    return !windowList(window, m_stateAtom, XCB_ATOM_ATOM).contains(m_skipTaskbarAtom);
}

std::optional<quint32> FrontmostApplicationMonitor::activeWindow()
{
    if (!m_connection || m_activeAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    readQueuedEventsLater();
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const quint32 window = *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return window != 0 ? std::optional(window) : std::nullopt;
}

std::optional<qint64> FrontmostApplicationMonitor::windowPid(quint32 window)
{
    if (!m_connection || window == 0 || m_pidAtom == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    readQueuedEventsLater();
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const quint32 pid = *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return pid != 0 ? std::optional<qint64>(pid) : std::nullopt;
}

QString FrontmostApplicationMonitor::windowClass(quint32 window)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    readQueuedEventsLater();
    if (!reply)
        return {};
    // "instance\0class\0"
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

} // namespace quillbox
