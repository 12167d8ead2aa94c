#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QString>

namespace quillbox {

// A thin vertical scroll bar with a rounded handle in the text colour, lighter than the
// platform's own, for lists on the program's glass surfaces.
class ThinScrollBar
{
public:
    // The style sheet of a QScrollBar in that scheme.
    static QString styleSheet(ColorScheme scheme);
};

} // namespace quillbox
