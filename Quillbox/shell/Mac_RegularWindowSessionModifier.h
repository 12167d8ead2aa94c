#pragma once

#include "Quillbox/shell/Mac_RegularWindowID.h"
#include "Quillbox/shell/Mac_WindowFrontmostConfigurator.h"

#include <QObject>

class QWidget;

namespace quillbox {

class RegularWindowRegistry;

// Installed on every regular window: its showing and hiding (not minimising) report the window's
// appearance and disappearance to the registry, and once shown its frontmost configurator
// registers the window and brings it to the front, once per opening, whether or not anyone asked.
class Mac_RegularWindowSessionModifier : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Mac_RegularWindowSessionModifier)

public:
    // The modifier lives as a child of the window.
    static Mac_RegularWindowSessionModifier *install(QWidget *window, Mac_RegularWindowID id,
                                                     RegularWindowRegistry *registry = nullptr);
    ~Mac_RegularWindowSessionModifier() override;

    Mac_RegularWindowID id() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mac_RegularWindowSessionModifier(QWidget *window, Mac_RegularWindowID id, RegularWindowRegistry *registry);

    QWidget *m_window;
    Mac_RegularWindowID m_id;
    RegularWindowRegistry *m_registry;
    Mac_WindowFrontmostConfigurator m_configurator;
    bool m_appeared = false;
};

} // namespace quillbox
