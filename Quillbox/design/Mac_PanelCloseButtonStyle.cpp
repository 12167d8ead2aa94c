#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

namespace quillbox {

LabelEnvironment Mac_PanelCloseButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    LabelEnvironment environment;
    environment.pointSize = 11;
    environment.weight = FontWeight::regular;
    environment.scheme = scheme;
    environment.foreground
        = Shapes::mix(Palette::textSecondary().resolve(scheme), Palette::textPrimary().resolve(scheme), state.hovered);
    environment.secondary = Palette::textSecondary().resolve(scheme);
    return environment;
}

} // namespace quillbox
