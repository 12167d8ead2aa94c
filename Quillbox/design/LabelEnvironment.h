#pragma once

#include "Quillbox/design/ColorScheme.h"
#include "Quillbox/design/FontWeight.h"

#include <QColor>

namespace quillbox {

// What a style hands its label: the font, the foreground and secondary colours, and how far its flag is on.
struct LabelEnvironment {
    qreal pointSize = 13;
    FontWeight weight = FontWeight::regular;
    QColor foreground;
    QColor secondary;
    ColorScheme scheme = ColorScheme::light;
    // Extra space between wrapped lines.
    qreal lineSpacing = 0;
    qreal on = 0;

    // The usual environment: the palette's textSecondary as the secondary colour.
    static LabelEnvironment make(ColorScheme scheme, const QColor &foreground, qreal pointSize = 13,
                                 FontWeight weight = FontWeight::regular, qreal on = 0);
};

} // namespace quillbox
