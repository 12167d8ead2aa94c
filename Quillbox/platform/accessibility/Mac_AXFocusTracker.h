#pragma once

#include "Quillbox/platform/accessibility/Mac_AXElement.h"

#include <QObject>

struct _AtspiEvent;
struct _AtspiEventListener;

namespace quillbox {

// AT-SPI has no system-wide focused element: this follows "object:state-changed:focused" and
// confirms the focused state when asked. When no event was heard, or the element stopped being
// focused, it walks the active windows' trees, but only once per focus, window or state change the
// bus reports: asking again while nothing happened finds what the last walk found. GUI thread only.
class Mac_AXFocusTracker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_AXFocusTracker)

public:
    static Mac_AXFocusTracker &shared();
    ~Mac_AXFocusTracker() override;

    // The element that holds the focus now; a null element when none does. An element of this
    // program is given as heard, unconfirmed: nothing is asked of the program's own bridge.
    Mac_AXElement focusedElement();
    // The element the bus last told took the focus, as heard: nothing is asked of its application.
    const Mac_AXElement &heardElement() const { return m_focused; }

Q_SIGNALS:
    // After the focus moved to another element (delivered on its own turn of the event loop).
    void focusChanged();

private:
    Mac_AXFocusTracker();
    static void onFocusEvent(_AtspiEvent *event, void *self);
    static Mac_AXElement findFocused(const Mac_AXElement &element, int depth);

    _AtspiEventListener *m_listener = nullptr;
    Mac_AXElement m_focused;
    // The element that last stopped being focused; asked again, as it may take the focus back silently.
    Mac_AXElement m_lost;
    // Whether the bus told of a change since the last walk (true until the first one).
    bool m_changedSinceWalk = true;
};

} // namespace quillbox
