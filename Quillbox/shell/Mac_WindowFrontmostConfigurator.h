#pragma once

#include "Quillbox/shell/Mac_RegularWindowID.h"

class QWidget;

namespace quillbox {

class RegularWindowRegistry;

// Behind a regular window's content: registers the window that hosts it each time it is
// configured, and brings that window to the front the first time it is found in one, whether or
// not anyone asked.
class Mac_WindowFrontmostConfigurator
{
public:
    // One per opening of the window.
    struct Coordinator {
        bool didBringToFront = false;
    };

    Mac_WindowFrontmostConfigurator(QWidget *content, Mac_RegularWindowID id, RegularWindowRegistry &registry);

    Mac_RegularWindowID id() const { return m_id; }
    // Nothing while the content is in no window yet.
    void configureFrontmostWindow();
    // The content left its window: the next opening brings the window to the front again.
    void resetCoordinator();

private:
    QWidget *m_content;
    Mac_RegularWindowID m_id;
    RegularWindowRegistry &m_registry;
    Coordinator m_coordinator;
};

} // namespace quillbox
