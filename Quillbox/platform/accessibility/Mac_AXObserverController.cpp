#include "Quillbox/platform/accessibility/Mac_AXObserverController.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"
#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QMetaObject>
#include <QPointer>

#include <atspi/atspi.h>

#include <array>

namespace quillbox {

namespace {

constexpr std::array kEvents = {
    "object:text-changed",          "object:text-caret-moved", "object:text-selection-changed",
    "object:state-changed:focused", "object:bounds-changed",   "window:activate",
};

// Late-built trees (browsers' web content) get a second look at the focus this long after attach.
constexpr std::chrono::milliseconds kReattachDelay(500);

} // namespace

Mac_AXObserverController::Mac_AXObserverController(QObject *parent)
    : QObject(parent)
{
}

Mac_AXObserverController::~Mac_AXObserverController()
{
    detach();
    if (m_listener)
        g_object_unref(m_listener);
}

void Mac_AXObserverController::attach(std::optional<qint64> pid)
{
    detach();
    if (!pid || !AtspiSession::ensure())
        return;
    m_pid = pid;
    if (!m_listener)
        m_listener = atspi_event_listener_new(&Mac_AXObserverController::onEvent, this, nullptr);
    for (const char *event : kEvents)
        atspi_event_listener_register(m_listener, event, nullptr);
    m_observing = true;
    attachToFocusedElement();
    scheduleReattach();
}

void Mac_AXObserverController::detach()
{
    if (m_observing) {
        for (const char *event : kEvents)
            atspi_event_listener_deregister(m_listener, event, nullptr);
    }
    m_observing = false;
    m_pid.reset();
    m_focused = {};
}

void Mac_AXObserverController::onEvent(_AtspiEvent *event, void *self)
{
    auto *controller = static_cast<Mac_AXObserverController *>(self);
    const QByteArray type(event->type);
    Mac_AXElement source(event->source);
    const bool gainedFocus = !type.startsWith("object:state-changed:focused") || event->detail1 == 1;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
    if (!gainedFocus)
        return;
    // Handled on a later turn, after libatspi's dispatch has returned.
    QPointer<Mac_AXObserverController> guard(controller);
    QMetaObject::invokeMethod(
        controller,
        [guard, type, source] {
            if (guard)
                guard->handle(type, source);
        },
        Qt::QueuedConnection);
}

void Mac_AXObserverController::handle(const QByteArray &type, const Mac_AXElement &source)
{
    if (!m_observing || source.processId() != m_pid)
        return;
    if (type.startsWith("object:state-changed:focused")) {
        m_focused = source;
        report(ChangeKind::Focus);
    } else if (type.startsWith("object:bounds-changed")) {
        const std::optional<QString> role = source.roleName();
        if (role && (*role == u"frame" || *role == u"window" || *role == u"dialog"))
            report(ChangeKind::Geometry);
    } else if (source == m_focused) {
        report(type.startsWith("object:text-changed") ? ChangeKind::Value : ChangeKind::Selection);
    }
}

void Mac_AXObserverController::attachToFocusedElement()
{
    if (!m_observing)
        return;
    Mac_AXElement focused = Mac_AXFocusTracker::shared().focusedElement();
    m_focused = focused.processId() == m_pid ? focused : Mac_AXElement();
}

void Mac_AXObserverController::scheduleReattach()
{
    QPointer<Mac_AXObserverController> guard(this);
    Scheduler::shared().schedule(kReattachDelay, [guard] {
        if (!guard || !guard->m_observing)
            return;
        guard->attachToFocusedElement();
        guard->report(ChangeKind::Focus);
    });
}

void Mac_AXObserverController::report(ChangeKind kind)
{
    if (onChange)
        onChange(kind);
}

} // namespace quillbox
