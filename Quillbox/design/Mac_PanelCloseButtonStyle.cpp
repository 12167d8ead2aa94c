/*
 * Moves the label from the secondary to the primary text colour with hover, while a press shows
 * only as the scale set in the header.
 */
#include "Quillbox/design/Mac_PanelCloseButtonStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

namespace quillbox {

LabelEnvironment Mac_PanelCloseButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    return LabelEnvironment::make(
        scheme,
        Shapes::mix(Palette::textSecondary().resolve(scheme), Palette::textPrimary().resolve(scheme), state.hovered),
        11, FontWeight::regular, state.on);
}

} // namespace quillbox
