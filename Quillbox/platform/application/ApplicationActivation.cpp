#include "Quillbox/platform/application/ApplicationActivation.h"

#include <QGuiApplication>
#include <QWindow>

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
    if (!window || !window->isVisible() || window->parent())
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
    window->raise();
    window->requestActivate();
}

void ApplicationActivation::orderFrontRegardless(QWindow *window)
{
    if (window)
        window->raise();
}

} // namespace quillbox
