#include "Quillbox/checker/model/CheckerDesktop.h"

#include "Quillbox/checker/model/CheckerLog.h"
#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/accessibility/WaylandFocusMonitor.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include <QCoreApplication>
#include <QSet>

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
        static const std::optional<QString> id
            = ApplicationIdResolver::shared().applicationId({QCoreApplication::applicationPid(), {}});
        return id;
    }

    bool marksMisspelled(const Mac_AXElement &field, const QString &text, TextRange range) override
    {
        return field.marksMisspelled(range, text);
    }

    void attach(std::optional<qint64> pid, std::function<void(ChangeKind)> onChange) override
    {
        QObject::disconnect(m_changes);
        m_changes = QObject::connect(&m_observer, &Mac_AXObserverController::changed, &m_observer, std::move(onChange));
        m_observer.attach(pid);
        // Toolkits tell no window moves over AT-SPI: the field's window is the active one, whose moves
        // the window manager tells.
        QObject::disconnect(m_moves);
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
        stopWatchingActivations();
        m_activations
            = QObject::connect(&FrontmostApplicationMonitor::shared(),
                               &FrontmostApplicationMonitor::applicationActivated, &m_observer, std::move(onActivate));
        // The fields of a native Wayland application are never followed: Xwayland names no window active
        // while it has the focus, so the activation above has already left the application followed before.
        // The log tells why, once per application.
        m_waylandFocus
            = QObject::connect(&WaylandFocusMonitor::shared(), &WaylandFocusMonitor::nativeApplicationFocused,
                               &m_observer, [this](qint64 pid) { tellNotChecked(pid); });
    }

    void stopWatchingActivations() override
    {
        QObject::disconnect(m_activations);
        QObject::disconnect(m_waylandFocus);
    }

    bool isProcessTrusted() override { return Mac_AccessibilityPermissionMonitor::isProcessTrusted(); }

    void startPermissionPolling(std::function<void(bool trusted)> onChange) override
    {
        QObject::disconnect(m_permissionChanges);
        m_permissionChanges = QObject::connect(
            &m_permission, &Mac_AccessibilityPermissionMonitor::statusChanged, &m_permission,
            [onChange = std::move(onChange)](Status status) { onChange(status == Status::trusted); });
        m_permission.startPolling();
    }

    void stopPermissionPolling() override { m_permission.stopPolling(); }

private:
    void tellNotChecked(qint64 pid)
    {
        const QString name
            = ApplicationIdResolver::shared().applicationId({pid, {}}).value_or(QStringLiteral("process %1").arg(pid));
        if (m_toldNotChecked.contains(name))
            return;
        m_toldNotChecked.insert(name);
        qCInfo(checkerLog).noquote() << name
                                     << "runs natively on Wayland, which tells no other program where its text is on "
                                        "the screen: its fields are not checked";
    }

    Mac_AXObserverController m_observer;
    Mac_AccessibilityPermissionMonitor m_permission;
    QMetaObject::Connection m_changes;
    QMetaObject::Connection m_activations;
    QMetaObject::Connection m_moves;
    QMetaObject::Connection m_waylandFocus;
    QMetaObject::Connection m_permissionChanges;
    // The native Wayland applications the log told of.
    QSet<QString> m_toldNotChecked;
};

} // namespace

CheckerDesktop::~CheckerDesktop() = default;

CheckerDesktop &CheckerDesktop::standard()
{
    static auto *const desktop = new AccessibilityCheckerDesktop;
    return *desktop;
}

} // namespace quillbox
