#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"
#include "Quillbox/platform/accessibility/Mac_FocusedFieldSnapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

struct _AtspiEvent;
struct _AtspiEventListener;

namespace quillbox {

// Hears, without polling, when the focused field of one application changes its text, caret,
// selection or focus, and when that application's windows move or change size. Events come from
// the accessibility bus and are filtered by the attached process; value and selection only from
// the focused element. It keeps the field as last heard: the guard's decisions when the focus
// arrives and again when the field's role or editable state changes (a text field turned password
// field, reported as a focus change), then the text and selection of one read after each burst of
// changes, awaited without blocking the GUI thread. A change is told by changed once that read is in,
// on its own turn of the event loop. This program's own process is never observed. GUI thread only.
class Mac_AXObserverController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AXObserverController)

public:
    enum class ChangeKind { Value, Selection, Focus, Geometry };

    explicit Mac_AXObserverController(QObject *parent = nullptr);
    ~Mac_AXObserverController() override;

    // Detaches, then observes that process (nothing when none, or when it is this program).
    void attach(std::optional<qint64> pid);
    void detach();
    std::optional<qint64> pid() const { return m_pid; }
    const Mac_AXElement &focusedElement() const { return m_focused; }
    // The focused field as last heard; none before its first read is in.
    const std::optional<Mac_FocusedFieldSnapshot> &field() const { return m_field; }
    // A window of the attached application moved or changed size, as its toolkit or the window
    // manager tells: reported as a geometry change while a process is attached.
    void windowGeometryChanged();

Q_SIGNALS:
    void changed(quillbox::Mac_AXObserverController::ChangeKind kind);

private:
    static void axObserverCallback(_AtspiEvent *event, void *self);
    void handleNotification(const QByteArray &type, const Mac_AXElement &source);
    void attachToFocusedElement();
    void scheduleReattach();
    // Reads the field again for the change; changes heard while a read is out share the next one.
    void refresh(ChangeKind kind);
    static QCoro::Task<> readField(QPointer<Mac_AXObserverController> self);
    void report(ChangeKind kind);

    _AtspiEventListener *m_listener = nullptr;
    std::optional<qint64> m_pid;
    Mac_AXElement m_focused;
    std::optional<Mac_FocusedFieldSnapshot> m_field;
    // The strongest change not yet read for (focus, then value, then selection).
    std::optional<ChangeKind> m_pending;
    bool m_reading = false;
    // Bumped when the focused element changes: a read of the one before is dropped.
    quint64 m_focusGeneration = 0;
    bool m_observing = false;
};

} // namespace quillbox
