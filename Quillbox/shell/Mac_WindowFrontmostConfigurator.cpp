/*
 * Registers the native window behind a widget and fronts it once until the coordinator is reset.
 * Registration is repeated on each call that finds a window.
 */
#include "Quillbox/shell/Mac_WindowFrontmostConfigurator.h"

#include "Quillbox/shell/RegularWindowRegistry.h"

#include <QWidget>

namespace quillbox {

Mac_WindowFrontmostConfigurator::Mac_WindowFrontmostConfigurator(QWidget *content, Mac_RegularWindowID id,
                                                                 RegularWindowRegistry &registry)
    : m_content(content)
    , m_id(id)
    , m_registry(registry)
{
}

void Mac_WindowFrontmostConfigurator::configureFrontmostWindow()
{
    // Null while the widget has no native window of its own. Returning before the flag is set
    // leaves the fronting to a later call.
    QWindow *window = m_content->windowHandle();
    if (!window)
        return;
    m_registry.registerRegularWindow(window, m_id);
    if (!m_coordinator.didBringToFront) {
        m_coordinator.didBringToFront = true;
        m_registry.activateAndFront(window);
    }
}

void Mac_WindowFrontmostConfigurator::resetCoordinator()
{
    m_coordinator = Coordinator();
}

} // namespace quillbox
