/*
 * Answers the checker's questions about other applications by joining an accessibility observer, a
 * permission monitor and the shared frontmost-application monitor. The caller watches activations,
 * attaches to a process and then reads heardField(), while changes come back through the callbacks
 * it handed over. Before drawing over a field, placesText() judges whether its text has a usable
 * place and keeps the last verdict. Fields that cannot be checked are logged through tellOnce(),
 * which placesText() and the Wayland focus callback share.
 */
#include "Quillbox/checker/model/CheckerDesktop.h"

#include "Quillbox/checker/model/CheckerLog.h"
#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/accessibility/Mac_AXGeometry.h"
#include "Quillbox/platform/accessibility/Mac_AccessibilityPermissionMonitor.h"
#include "Quillbox/platform/accessibility/WaylandFocusMonitor.h"
#include "Quillbox/platform/display/DesktopSession.h"
#include "Quillbox/platform/workspace/ApplicationIdResolver.h"
#include "Quillbox/platform/workspace/FrontmostApplicationMonitor.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

namespace quillbox {

namespace {

using Status = Mac_AccessibilityPermissionMonitor::Status;

// The connections use m_observerController or m_permissionMonitor as their context object, so Qt
// drops them when that member is destroyed. The handles are kept so that a connection can be ended
// or replaced earlier.
class AccessibilityCheckerDesktop final : public CheckerDesktop
{
public:
    std::optional<Mac_FocusedFieldSnapshot> heardField() override { return m_observerController.field(); }

    std::optional<Application> frontmostApplication() override
    {
        const auto info = FrontmostApplicationMonitor::shared().frontmostApplicationInfo();
        if (!info)
            return std::nullopt;
        return Application{info->appId, info->name, info->pid};
    }

    std::optional<QString> ownApplicationId() override
    {
        // Resolved on the first call and kept for the life of the process, even when the answer is
        // none.
        static const std::optional<QString> id
            = ApplicationIdResolver::shared().applicationId({QCoreApplication::applicationPid(), {}});
        return id;
    }

    bool marksMisspelled(const Mac_AXElement &field, const QString &text, TextRange range) override
    {
        return field.marksMisspelled(range, text);
    }

    bool placesText(const Mac_FocusedFieldSnapshot &field) override
    {
        // Asked several times over one check of one text: the application is asked once.
        if (m_placed && m_placed->element == field.element && m_placed->text == field.value)
            return m_placed->places;
        // A reason means no place. The name in the log falls back from the application id to its
        // name and then to its process, as in "process 4321".
        const std::optional<QString> why = whyNoPlace(field);
        if (why) {
            const QString name
                = field.appId.value_or(field.appName.value_or(QStringLiteral("process %1").arg(field.pid.value_or(0))));
            tellOnce(name,
                     QStringLiteral("%1 %2, so there is nowhere to draw over its text: its fields are not checked")
                         .arg(name, *why));
        }
        // The verdict stands until another field or another text is asked about; a text edited by
        // one character is judged afresh.
        m_placed = Placed{field.element, field.value, !why};
        return !why;
    }

    void attach(std::optional<qint64> pid, std::function<void(ChangeKind)> onChange) override
    {
        // Attaching again replaces the former callback; without this, each change would also reach
        // the earlier one.
        QObject::disconnect(m_changes);
        m_changes = QObject::connect(&m_observerController, &Mac_AXObserverController::changed, &m_observerController,
                                     std::move(onChange));
        // Comes after the connection above, so a change told while attaching already finds the new
        // callback.
        m_observerController.attach(pid);
        // Toolkits tell no window moves over AT-SPI: the field's window is the active one, whose moves
        // the window manager tells.
        QObject::disconnect(m_moves);
        m_moves = QObject::connect(&FrontmostApplicationMonitor::shared(),
                                   &FrontmostApplicationMonitor::activeWindowGeometryChanged, &m_observerController,
                                   &Mac_AXObserverController::windowGeometryChanged);
    }

    void detach() override
    {
        QObject::disconnect(m_moves);
        m_observerController.detach();
    }

    void watchActivations(std::function<void(std::optional<qint64>)> onActivate) override
    {
        // Drops the earlier connections first, so watching twice does not report each activation
        // twice.
        stopWatchingActivations();
        m_activations = QObject::connect(&FrontmostApplicationMonitor::shared(),
                                         &FrontmostApplicationMonitor::applicationActivated, &m_observerController,
                                         std::move(onActivate));
        // The fields of a native Wayland application are never followed: Xwayland names no window active
        // while it has the focus, so the activation above has already left the application followed before.
        // The log tells why, once per application.
        if (!DesktopSession::isWayland())
            return;
        // The monitor is made once and reused when watching stops and starts again; only the
        // connection to it is renewed.
        if (!m_waylandFocusMonitor) {
            m_waylandFocusMonitor = std::make_unique<WaylandFocusMonitor>(Mac_AXFocusTracker::shared(),
                                                                          FrontmostApplicationMonitor::shared());
        }
        m_waylandFocus
            = QObject::connect(m_waylandFocusMonitor.get(), &WaylandFocusMonitor::nativeApplicationFocused,
                               &m_observerController, [this](qint64 pid) {
                                   // The application id is preferred as the name because
                                   // tellOnce() remembers by name: two processes of one
                                   // application then give one line.
                                   const QString name
                                       = ApplicationIdResolver::shared().applicationId({pid, {}}).value_or(
                                           QStringLiteral("process %1").arg(pid));
                                   tellOnce(name,
                                            QStringLiteral("%1 runs natively on Wayland, which tells no other "
                                                           "program where its text is on the screen: its "
                                                           "fields are not checked")
                                                .arg(name));
                               });
    }

    void stopWatchingActivations() override
    {
        QObject::disconnect(m_activations);
        QObject::disconnect(m_waylandFocus);
    }

    bool isProcessTrusted() override { return Mac_AccessibilityPermissionMonitor::isProcessTrusted(); }

    void startPermissionPolling(std::function<void(bool trusted)> onChange) override
    {
        // The old callback is dropped and the new one connected before polling starts, so the
        // first answer goes to the new callback alone.
        QObject::disconnect(m_permissionChanges);
        // The status is reduced to a yes or no: whatever is not Status::trusted is reported as
        // false.
        m_permissionChanges = QObject::connect(
            &m_permissionMonitor, &Mac_AccessibilityPermissionMonitor::statusChanged, &m_permissionMonitor,
            [onChange = std::move(onChange)](Status status) { onChange(status == Status::trusted); });
        m_permissionMonitor.startPolling();
    }

    void stopPermissionPolling() override { m_permissionMonitor.stopPolling(); }

private:
    // The field judged last, with its text.
    struct Placed {
        // Element and text together identify the question that was judged; if either differs, the
        // kept verdict does not apply.
        Mac_AXElement element;
        QString text;
        bool places = false;
    };

    // Why the field's text has no place on the screen; none when it has one, or has no text to place.
    static std::optional<QString> whyNoPlace(const Mac_FocusedFieldSnapshot &field)
    {
        // The first character that is not white space is the one measured, since a space or line
        // break may have no size of its own. In "  Hi" that is index 2. An empty or blank text
        // ends here without a reason, so it counts as placed.
        qsizetype first = 0;
        while (first < field.value.size() && field.value.at(first).isSpace())
            ++first;
        if (first == field.value.size())
            return std::nullopt;
        // One character stands for the whole text. None back means the application gave no bounds,
        // an empty rectangle that it gave bounds without size; the two lead to different log
        // lines, and only if textStartRect() finds nothing either.
        const std::optional<QRect> character = field.element.characterBounds(first, field.value);
        // Web views tell where their text is on the static texts under the field instead.
        if ((!character || character->isEmpty()) && !Mac_AXGeometry::textStartRect(field.element))
            return character ? QStringLiteral("gives its characters no size on the screen")
                             : QStringLiteral("refuses to tell where its characters are on the screen");
        // A toolkit that knows no screen coordinates tells the field's place in its window's.
        const std::optional<FrontmostApplicationMonitor::ActiveWindow> window
            = FrontmostApplicationMonitor::shared().activeWindowNow();
        // The window comparison needs the active window to belong to the field's own process. When
        // it does not, or either process is unknown, there is nothing to compare and the field
        // passes.
        if (!window || !window->pid || *window->pid != field.pid.value_or(-1))
            return std::nullopt;
        const std::optional<QRect> frame = field.element.frame();
        const std::optional<QRect> windowFrame = FrontmostApplicationMonitor::shared().windowFrame(window->window);
        // Only frames that do not overlap at all count against the field. One at (0, 0) sized 400
        // by 30 in a window at (900, 500) gives a reason, while a field partly scrolled out of its
        // window passes. A missing frame passes too.
        if (frame && windowFrame && !frame->intersects(*windowFrame))
            return QStringLiteral("tells a place for its field outside its window");
        return std::nullopt;
    }

    void tellOnce(const QString &name, const QString &why)
    {
        // Remembers the name and not the reason, so an application already logged for one reason
        // is not logged again for another.
        if (m_toldNotChecked.contains(name))
            return;
        m_toldNotChecked.insert(name);
        qCInfo(checkerLog).noquote() << why;
    }

    Mac_AXObserverController m_observerController;
    Mac_AccessibilityPermissionMonitor m_permissionMonitor;
    QMetaObject::Connection m_changes;
    QMetaObject::Connection m_activations;
    QMetaObject::Connection m_moves;
    // Made when activations are first watched in a Wayland session, and kept from then on.
    std::unique_ptr<WaylandFocusMonitor> m_waylandFocusMonitor;
    QMetaObject::Connection m_waylandFocus;
    QMetaObject::Connection m_permissionChanges;
    // The applications the log told are not checked.
    QSet<QString> m_toldNotChecked;
    // None until placesText() has judged a first field.
    std::optional<Placed> m_placed;
};

} // namespace

CheckerDesktop::~CheckerDesktop() = default;

CheckerDesktop &CheckerDesktop::standard()
{
    // Made on first use and never deleted, so its destructor does not run at exit, when Qt objects
    // it is connected to may already be gone.
    static auto *const desktop = new AccessibilityCheckerDesktop;
    return *desktop;
}

} // namespace quillbox
