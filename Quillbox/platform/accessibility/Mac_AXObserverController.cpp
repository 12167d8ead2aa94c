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

// A field's role and its editable state are what the guard judges it by besides its labels.
constexpr std::array kEvents = {
    "object:text-changed",           "object:text-caret-moved",
    "object:text-selection-changed", "object:state-changed:focused",
    "object:state-changed:editable", "object:property-change:accessible-role",
    "object:bounds-changed",         "window:activate",
};

// Late-built trees (browsers' web content) get a second look at the focus this long after attach.
constexpr std::chrono::milliseconds kReattachDelay(500);

// Which of two changes waiting for one read is told: a new focus, then a new text, then a caret.
int strength(Mac_AXObserverController::ChangeKind kind)
{
    using Kind = Mac_AXObserverController::ChangeKind;
    return kind == Kind::Focus ? 2 : kind == Kind::Value ? 1 : 0;
}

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
    if (!pid || AtspiSession::isOwnProcess(*pid) || !AtspiSession::ensure())
        return;
    m_pid = pid;
    if (!m_listener)
        m_listener = atspi_event_listener_new(&Mac_AXObserverController::axObserverCallback, this, nullptr);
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
    m_field.reset();
    m_pending.reset();
    ++m_focusGeneration;
}

void Mac_AXObserverController::axObserverCallback(_AtspiEvent *event, void *self)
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
                guard->handleNotification(type, source);
        },
        Qt::QueuedConnection);
}

void Mac_AXObserverController::handleNotification(const QByteArray &type, const Mac_AXElement &source)
{
    if (!m_observing || source.processId() != m_pid)
        return;
    if (type.startsWith("object:state-changed:focused")) {
        m_focused = source;
        refresh(ChangeKind::Focus);
    } else if (type.startsWith("object:state-changed:editable")
               || type.startsWith("object:property-change:accessible-role")) {
        // A field turned into a password field, or made read-only, is judged again as if newly focused.
        if (source == m_focused)
            refresh(ChangeKind::Focus);
    } else if (type.startsWith("object:bounds-changed")) {
        const std::optional<QString> role = source.roleName();
        if (role && (*role == u"frame" || *role == u"window" || *role == u"dialog"))
            windowGeometryChanged();
    } else if (source == m_focused) {
        refresh(type.startsWith("object:text-changed") ? ChangeKind::Value : ChangeKind::Selection);
    }
}

void Mac_AXObserverController::attachToFocusedElement()
{
    if (!m_observing)
        return;
    Mac_AXElement focused = Mac_AXFocusTracker::shared().focusedElement();
    m_focused = focused.processId() == m_pid ? focused : Mac_AXElement();
    refresh(ChangeKind::Focus);
}

void Mac_AXObserverController::scheduleReattach()
{
    QPointer<Mac_AXObserverController> guard(this);
    Scheduler::shared().schedule(kReattachDelay, [guard] {
        if (guard)
            guard->attachToFocusedElement();
    });
}

void Mac_AXObserverController::refresh(ChangeKind kind)
{
    if (kind == ChangeKind::Focus) {
        ++m_focusGeneration;
        m_field.reset();
    }
    if (!m_pending || strength(kind) > strength(*m_pending))
        m_pending = kind;
    if (m_reading)
        return;
    m_reading = true;
    // Started on a later turn, so the events of one keystroke (its text, then its caret) share a read.
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<Mac_AXObserverController>(this)] {
            if (guard)
                readField(guard);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> Mac_AXObserverController::readField(QPointer<Mac_AXObserverController> self)
{
    while (self && self->m_pending) {
        ChangeKind kind = *std::exchange(self->m_pending, std::nullopt);
        const quint64 generation = self->m_focusGeneration;
        if (self->m_focused.isNull()) {
            self->m_field.reset();
            self->report(kind);
            continue;
        }
        const std::optional<QString> before = self->m_field ? std::optional(self->m_field->value) : std::nullopt;
        // The guard decides when the focus arrives and when the field's role or editable state changes;
        // later reads take only the text.
        std::optional<Mac_FocusedFieldSnapshot> snapshot = self->m_field;
        if (!snapshot) {
            QCoro::Task<Mac_FocusedFieldSnapshot> inspecting
                = Mac_FocusedFieldSnapshot::inspectWithoutBlocking(self->m_focused);
            snapshot = co_await std::move(inspecting);
            if (!self)
                co_return;
            if (generation != self->m_focusGeneration)
                continue;
        }
        if (!snapshot->refusedUnread) {
            QCoro::Task<std::optional<Mac_AXElement::TextState>> reading = Mac_AXElement::readText(snapshot->element);
            std::optional<Mac_AXElement::TextState> state = co_await std::move(reading);
            if (!self)
                co_return;
            // The focus moved on while the read was out: the new element's read follows.
            if (generation != self->m_focusGeneration)
                continue;
            // A field that cannot be read has no text to check.
            snapshot->setText(std::move(state).value_or(Mac_AXElement::TextState()));
        }
        if (kind == ChangeKind::Selection && before != snapshot->value)
            kind = ChangeKind::Value;
        self->m_field = std::move(snapshot);
        self->report(kind);
    }
    if (self)
        self->m_reading = false;
}

void Mac_AXObserverController::windowGeometryChanged()
{
    if (m_pid)
        report(ChangeKind::Geometry);
}

void Mac_AXObserverController::report(ChangeKind kind)
{
    Q_EMIT changed(kind);
}

} // namespace quillbox
