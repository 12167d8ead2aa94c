#pragma once

#include "Quillbox/design/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quillbox::test {

// Puts the window and everything in it in that appearance, as a change of the desktop's does.
inline void showInScheme(QWidget *window, ColorScheme scheme)
{
    Appearance::setForcedColorScheme(scheme);
    QApplication::setPalette(QApplication::palette());
    QEvent change(QEvent::PaletteChange);
    // A widget may rebuild its children on the change: those gone by their turn are skipped.
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    const QList<QPointer<QWidget>> guarded(widgets.begin(), widgets.end());
    for (const QPointer<QWidget> &widget : guarded)
        if (widget)
            QApplication::sendEvent(widget, &change);
}

} // namespace quillbox::test
