#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QColor>

namespace quillbox {

// Stand-ins for the platform's translucent materials. Nothing blurs what lies behind, so a material is a
// translucent base colour that the tints, gradients and strokes of a surface are painted over.
class Materials
{
public:
    static QColor thin(ColorScheme scheme);
    static QColor regular(ColorScheme scheme);
};

} // namespace quillbox
