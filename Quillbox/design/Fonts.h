#pragma once

#include "Quillbox/design/FontWeight.h"

#include <QFont>

namespace quillbox {

// The system font at a size in points, where a point is a logical pixel.
class Fonts
{
public:
    static QFont system(qreal pointSize, FontWeight weight = FontWeight::regular);
    // The font with a tracking (extra space after every letter) in points.
    static QFont tracked(QFont font, qreal tracking);
    static QFont::Weight qtWeight(FontWeight weight);
};

} // namespace quillbox
