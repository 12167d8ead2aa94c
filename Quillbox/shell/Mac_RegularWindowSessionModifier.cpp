/*
 * Turns a widget's show and hide events into registry calls and a posted fronting step. A show
 * marks the window as appeared, tells the registry and posts the configurator's work to the main
 * queue; a hide, or destruction while shown, takes the appearance back. The m_appeared flag ties
 * these paths together, so a disappearance is reported only after an appearance.
 */
#include "Quillbox/shell/Mac_RegularWindowSessionModifier.h"

#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/shell/RegularWindowRegistry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quillbox {

Mac_RegularWindowSessionModifier *Mac_RegularWindowSessionModifier::install(QWidget *window, Mac_RegularWindowID id,
                                                                            RegularWindowRegistry *registry)
{
    // A given registry is kept as a raw pointer and used up to the destructor, so it must outlive
    // the window.
    return new Mac_RegularWindowSessionModifier(window, id, registry ? registry : &RegularWindowRegistry::shared());
}

Mac_RegularWindowSessionModifier::Mac_RegularWindowSessionModifier(QWidget *window, Mac_RegularWindowID id,
                                                                   RegularWindowRegistry *registry)
    : QObject(window)
    , m_window(window)
    , m_id(id)
    , m_registry(registry)
    , m_configurator(window, id, *registry)
{
    window->installEventFilter(this);
}

Mac_RegularWindowSessionModifier::~Mac_RegularWindowSessionModifier()
{
    // A window deleted while shown has disappeared too.
    if (m_appeared)
        m_registry->regularWindowDisappeared(m_id);
}

Mac_RegularWindowID Mac_RegularWindowSessionModifier::id() const
{
    return m_id;
}

bool Mac_RegularWindowSessionModifier::eventFilter(QObject *watched, QEvent *event)
{
    // Spontaneous show and hide events come from minimising and restoring, which open and close nothing.
    if (watched != m_window || event->spontaneous())
        return false;
    if (event->type() == QEvent::Show) {
        m_appeared = true;
        m_registry->regularWindowAppeared(m_id);
        // The weak pointer covers a window deleted before the posted step runs, and the flag
        // covers one hidden by then, which would otherwise be registered again after the registry
        // had forgotten it.
        MainQueue::post([self = QPointer<Mac_RegularWindowSessionModifier>(this)]() {
            if (self && self->m_appeared)
                self->m_configurator.configureFrontmostWindow();
        });
    } else if (event->type() == QEvent::Hide && m_appeared) {
        // With the flag cleared, the destructor does not report the same disappearance again.
        m_appeared = false;
        m_configurator.resetCoordinator();
        m_registry->regularWindowDisappeared(m_id);
    }
    return false;
}

} // namespace quillbox
