#include "Quillbox/platform/accessibility/Mac_AXFocusTracker.h"

#include "Quillbox/platform/accessibility/AtspiSession.h"

#include <QMetaObject>

#include <array>
#include <utility>

#include <atspi/atspi.h>

namespace quillbox {

namespace {
// Deep enough for web documents inside a browser's frame, bounded for huge trees.
constexpr int kMaxWalkDepth = 24;

// What may move the focus without a focus event of the element that lost it.
constexpr std::array kEvents
    = {"object:state-changed:focused", "object:state-changed:active", "window:activate", "window:deactivate"};
} // namespace

Mac_AXFocusTracker &Mac_AXFocusTracker::shared()
{
    static Mac_AXFocusTracker *tracker = new Mac_AXFocusTracker;
    return *tracker;
}

Mac_AXFocusTracker::Mac_AXFocusTracker()
{
    if (!AtspiSession::ensure())
        return;
    m_listener = atspi_event_listener_new(&Mac_AXFocusTracker::onFocusEvent, this, nullptr);
    for (const char *event : kEvents)
        atspi_event_listener_register(m_listener, event, nullptr);
}

Mac_AXFocusTracker::~Mac_AXFocusTracker()
{
    if (m_listener) {
        for (const char *event : kEvents)
            atspi_event_listener_deregister(m_listener, event, nullptr);
        g_object_unref(m_listener);
    }
}

void Mac_AXFocusTracker::onFocusEvent(_AtspiEvent *event, void *self)
{
    auto *tracker = static_cast<Mac_AXFocusTracker *>(self);
    tracker->m_changedSinceWalk = true;
    const bool gainedFocus
        = event->type && g_str_has_prefix(event->type, "object:state-changed:focused") && event->detail1 == 1;
    if (gainedFocus && event->source) {
        Mac_AXElement source(event->source);
        tracker->m_lost = {};
        if (!(source == tracker->m_focused)) {
            tracker->m_focused = source;
            QMetaObject::invokeMethod(tracker, &Mac_AXFocusTracker::focusChanged, Qt::QueuedConnection);
        }
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

Mac_AXElement Mac_AXFocusTracker::focusedElement()
{
    if (!m_focused.isNull()) {
        // This program's own element is never asked about: its bridge cannot answer while we wait.
        const std::optional<qint64> pid = m_focused.processId();
        if (pid && AtspiSession::isOwnProcess(*pid))
            return m_focused;
        if (m_focused.states().focused)
            return m_focused;
        m_lost = std::exchange(m_focused, {});
    } else if (!m_lost.isNull() && m_lost.states().focused) {
        // Focused again with its window, before (or without) an event telling so.
        m_focused = std::exchange(m_lost, {});
        return m_focused;
    }
    // No event heard yet (the field had the focus before we started), or the element lost it. A walk
    // asks every object of the window: only a change on the bus can make a new one find more.
    if (!std::exchange(m_changedSinceWalk, false))
        return m_focused;
    for (const Mac_AXElement &application : Mac_AXElement::desktop().children()) {
        const std::optional<qint64> pid = application.processId();
        if (!pid || AtspiSession::isOwnProcess(*pid))
            continue;
        for (const Mac_AXElement &window : application.children()) {
            if (!window.states().active)
                continue;
            m_focused = findFocused(window, 0);
            if (!m_focused.isNull()) {
                m_lost = {};
                return m_focused;
            }
        }
    }
    return m_focused;
}

Mac_AXElement Mac_AXFocusTracker::findFocused(const Mac_AXElement &element, int depth)
{
    if (depth > kMaxWalkDepth)
        return {};
    if (element.states().focused)
        return element;
    for (const Mac_AXElement &child : element.children()) {
        Mac_AXElement found = findFocused(child, depth + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

} // namespace quillbox
