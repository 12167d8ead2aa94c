#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <optional>

class QPalette;
class QWidget;

namespace quillbox {

// Decides light or dark. Qt 6.4 gives no colour-scheme hint, so the window colour of the palette decides:
// a dark window colour means the dark appearance. Tests and screenshots force one scheme.
class Appearance
{
public:
    // The application palette's scheme (light without an application), unless one is forced.
    static ColorScheme current();
    // The scheme a widget draws in: its own palette's window colour, unless one is forced.
    static ColorScheme of(const QWidget *widget);
    static ColorScheme fromPalette(const QPalette &palette);

    static std::optional<ColorScheme> forcedColorScheme();
    static void setForcedColorScheme(std::optional<ColorScheme> scheme);
};

} // namespace quillbox
