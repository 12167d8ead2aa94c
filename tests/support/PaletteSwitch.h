#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace quillbox::test {

// Switches the application's palette between light and dark as a desktop does while programs run, and
// lets the widgets hear of it; the palette from before comes back at the end.
class PaletteSwitch
{
public:
    PaletteSwitch()
        : m_before(QGuiApplication::palette())
    {
    }
    ~PaletteSwitch()
    {
        QApplication::setPalette(m_before);
        QCoreApplication::processEvents();
    }
    PaletteSwitch(const PaletteSwitch &) = delete;
    PaletteSwitch &operator=(const PaletteSwitch &) = delete;

    void to(ColorScheme scheme)
    {
        QPalette palette = m_before;
        const bool dark = scheme == ColorScheme::dark;
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 247, 250));
        palette.setColor(QPalette::Base, dark ? QColor(40, 40, 42) : QColor(Qt::white));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
        // Widgets hear of it from the event loop.
        QCoreApplication::processEvents();
    }

private:
    QPalette m_before;
};

} // namespace quillbox::test
