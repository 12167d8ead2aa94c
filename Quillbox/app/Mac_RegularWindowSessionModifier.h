#pragma once

#include "Quillbox/app/Mac_RegularWindowID.h"

#include <QObject>

class QWidget;

namespace quillbox {

class RegularWindowRegistry;

// Installed on every regular window: its showing and hiding (not minimising) report the window's
// appearance and disappearance to the registry, and once shown the window registers and brings
// itself to the front, once per opening, whether or not anyone asked.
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

    void configureFrontmostWindow();

    QWidget *m_window;
    Mac_RegularWindowID m_id;
    RegularWindowRegistry *m_registry;
    bool m_appeared = false;
    bool m_didBringToFront = false;
};

} // namespace quillbox
