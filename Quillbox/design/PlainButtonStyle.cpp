/*
 * Draws a button as its label alone and shows its state through opacity, without animation.
 */
#include "Quillbox/design/PlainButtonStyle.h"

#include "Quillbox/design/Palette.h"

namespace quillbox {

PlainButtonStyle::PlainButtonStyle(qreal pointSize, FontWeight weight)
    : m_pointSize(pointSize)
    , m_weight(weight)
{
}

LabelEnvironment PlainButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    return LabelEnvironment::make(scheme, Palette::textPrimary().resolve(scheme), m_pointSize, m_weight, state.on);
}

qreal PlainButtonStyle::opacity(const ButtonState &state) const
{
    // Fully pressed gives 0.6, disabled at rest 0.4, and both together 0.4 x 0.6 = 0.24.
    const qreal pressedDim = 1.0 - 0.4 * state.pressed;
    return state.isEnabled ? pressedDim : 0.4 * pressedDim;
}

} // namespace quillbox
