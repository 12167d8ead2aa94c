/*
 * Connects the checker to the desktop: one observer hears the focused field, the
 * frontmost-application monitor tells activations and window geometry, and the permission monitor
 * tells whether other applications may be read. attach() and detach() handle the field observer
 * and the window-move connection together, while watching activations and polling the permission
 * start and stop on their own.
 */
#include "Quillbox/checker/engine/CheckerDesktop.h"

#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include <QCoreApplication>

namespace quillbox {

namespace {

using Status = Mac_AccessibilityPermissionMonitor::Status;

class AccessibilityCheckerDesktop final : public CheckerDesktop
{
public:
    std::optional<Mac_FocusedFieldSnapshot> heardField() override { return m_observer.field(); }

    std::optional<Application> frontmostApplication() override
    {
        const auto info = FrontmostApplicationMonitor::shared().frontmostApplicationInfo();
        if (!info)
            return std::nullopt;
        return Application{info->appId, info->name, info->pid};
    }

    std::optional<QString> ownApplicationId() override
    {
        // Resolved on the first call and kept for the rest of the run, even when the result is
        // none.
        static const std::optional<QString> id
            = ApplicationIdResolver::shared().applicationId({QCoreApplication::applicationPid(), {}});
        return id;
    }

    void attach(std::optional<qint64> pid, std::function<void(ChangeKind)> onChange) override
    {
        // Set before attaching, so a change told during attach() would already go to the new
        // callback.
        m_observer.onChange = std::move(onChange);
        m_observer.attach(pid);
        // Toolkits tell no window moves over AT-SPI: the field's window is the active one, whose moves
        // the window manager tells.
        QObject::disconnect(m_moves);
        // The handle is kept so that the next attach() can drop this connection; otherwise
        // connections would pile up and one move would be told several times.
        m_moves = QObject::connect(&FrontmostApplicationMonitor::shared(),
                                   &FrontmostApplicationMonitor::activeWindowGeometryChanged, &m_observer,
                                   &Mac_AXObserverController::windowGeometryChanged);
    }

    void detach() override
    {
        QObject::disconnect(m_moves);
        m_observer.detach();
    }

    void watchActivations(std::function<void(std::optional<qint64>)> onActivate) override
    {
        // Drops the earlier watcher first, so a second call replaces the callback instead of
        // adding one.
        stopWatchingActivations();
        m_activations
            = QObject::connect(&FrontmostApplicationMonitor::shared(),
                               &FrontmostApplicationMonitor::applicationActivated, &m_observer, std::move(onActivate));
    }

    void stopWatchingActivations() override { QObject::disconnect(m_activations); }

    bool isProcessTrusted() override { return Mac_AccessibilityPermissionMonitor::isProcessTrusted(); }

    void startPermissionPolling(std::function<void(bool trusted)> onChange) override
    {
        // Narrows the status to a bool: whatever is not Trusted arrives as false.
        m_permission.onChange
            = [onChange = std::move(onChange)](Status status) { onChange(status == Status::Trusted); };
        m_permission.startPolling();
    }

    void stopPermissionPolling() override { m_permission.stopPolling(); }

private:
    Mac_AXObserverController m_observer;
    Mac_AccessibilityPermissionMonitor m_permission;
    QMetaObject::Connection m_activations;
    QMetaObject::Connection m_moves;
};

} // namespace

CheckerDesktop::~CheckerDesktop() = default;

CheckerDesktop &CheckerDesktop::standard()
{
    // Created on first use and never deleted, so references to it stay valid until the process
    // ends.
    static auto *const desktop = new AccessibilityCheckerDesktop;
    return *desktop;
}

} // namespace quillbox
