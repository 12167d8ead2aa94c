#include "Quillbox/platform/application/ApplicationActivation.h"

#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quillbox {

ApplicationActivation::ApplicationActivation(QObject *parent)
    : QObject(parent)
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, &ApplicationActivation::remember);
}

ApplicationActivation::~ApplicationActivation() = default;

ApplicationActivation &ApplicationActivation::shared()
{
    static auto *const activation = new ApplicationActivation(QCoreApplication::instance());
    return *activation;
}

ApplicationActivation::Policy ApplicationActivation::activationPolicy() const
{
    return m_policy;
}

void ApplicationActivation::setActivationPolicy(Policy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    Q_EMIT activationPolicyChanged(policy);
}

bool ApplicationActivation::isOrdinaryWindow(const QWindow *window)
{
    // A minimised window stays where it is: activating the program brings back none of them.
    if (!window || !window->isVisible() || window->parent() || (window->windowStates() & Qt::WindowMinimized))
        return false;
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

void ApplicationActivation::remember(QWindow *window)
{
    if (isOrdinaryWindow(window))
        m_lastActive = window;
}

void ApplicationActivation::activateIgnoringOtherApps()
{
    // A window activated right after this (the usual next step) is the activation: asking the window
    // manager for another one first would only compete with it.
    MainQueue::post([self = QPointer<ApplicationActivation>(this), generation = m_windowActivations]() {
        if (self && self->m_windowActivations == generation && !QGuiApplication::focusWindow())
            self->activateFrontWindow();
    });
}

void ApplicationActivation::activateFrontWindow()
{
    QWindow *target = isOrdinaryWindow(m_lastActive) ? m_lastActive.data() : nullptr;
    if (!target) {
        // The last shown one, when none of the program's windows was active yet.
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (auto it = windows.crbegin(); it != windows.crend() && !target; ++it) {
            if (isOrdinaryWindow(*it))
                target = *it;
        }
    }
    if (target)
        target->requestActivate();
}

void ApplicationActivation::deminiaturize(QWindow *window)
{
    // Only the minimised state goes: a maximised window comes back maximised.
    if (window && (window->windowStates() & Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
}

void ApplicationActivation::makeKeyAndOrderFront(QWindow *window)
{
    if (!window)
        return;
    ++m_windowActivations;
    window->raise();
    if (!requestActivationFromWindowManager(window))
        window->requestActivate();
}

bool ApplicationActivation::requestActivationFromWindowManager(QWindow *window)
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *const connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The program only fronts a window when the user asked for it, so the request speaks as the
    // user's own (source 2, no timestamp): a window manager then honours it even for a window that
    // is coming back from the minimised state, where it may refuse a plain application's request.
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<quint16>(sizeof(name) - 1), name), nullptr);
    if (!atom)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom->atom;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

void ApplicationActivation::orderFrontRegardless(QWindow *window)
{
    if (window)
        window->raise();
}

} // namespace quillbox
