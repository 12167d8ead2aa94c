#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QObject>

#include <functional>
#include <optional>

struct _AtspiEvent;
struct _AtspiEventListener;

namespace quillbox {

// Hears, without polling, when the focused field of one application changes its text, caret,
// selection or focus, and when that application's windows move or change size. Events come from
// the accessibility bus and are filtered by the attached process; value and selection only from
// the focused element. Each change reaches onChange on its own turn of the event loop.
// GUI thread only.
class Mac_AXObserverController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AXObserverController)

public:
    enum class ChangeKind { Value, Selection, Focus, Geometry };

    explicit Mac_AXObserverController(QObject *parent = nullptr);
    ~Mac_AXObserverController() override;

    std::function<void(ChangeKind)> onChange;

    // Detaches, then observes that process (nothing when none).
    void attach(std::optional<qint64> pid);
    void detach();
    std::optional<qint64> pid() const { return m_pid; }
    const Mac_AXElement &focusedElement() const { return m_focused; }

private:
    static void onEvent(_AtspiEvent *event, void *self);
    void handle(const QByteArray &type, const Mac_AXElement &source);
    void attachToFocusedElement();
    void scheduleReattach();
    void report(ChangeKind kind);

    _AtspiEventListener *m_listener = nullptr;
    std::optional<qint64> m_pid;
    Mac_AXElement m_focused;
    bool m_observing = false;
};

} // namespace quillbox
