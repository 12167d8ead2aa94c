/*
 * Builds a label's environment from a style's choices, resolving the secondary colour for the
 * scheme here; lineSpacing is left at its default of 0 for the caller to change.
 */
#include "Quillbox/design/LabelEnvironment.h"

#include "Quillbox/design/Palette.h"

namespace quillbox {

LabelEnvironment LabelEnvironment::make(ColorScheme scheme, const QColor &foreground, qreal pointSize,
                                        FontWeight weight, qreal on)
{
    LabelEnvironment environment;
    environment.pointSize = pointSize;
    environment.weight = weight;
    environment.foreground = foreground;
    environment.secondary = Palette::textSecondary().resolve(scheme);
    environment.scheme = scheme;
    environment.on = on;
    return environment;
}

} // namespace quillbox
