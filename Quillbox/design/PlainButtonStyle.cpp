#include "Quillbox/design/PlainButtonStyle.h"

#include "Quillbox/design/Palette.h"

namespace quillbox {

PlainButtonStyle::PlainButtonStyle(qreal pointSize, FontWeight weight)
    : m_pointSize(pointSize)
    , m_weight(weight)
{
}

LabelEnvironment PlainButtonStyle::labelEnvironment(const ButtonState &, ColorScheme scheme) const
{
    LabelEnvironment environment;
    environment.pointSize = m_pointSize;
    environment.weight = m_weight;
    environment.scheme = scheme;
    environment.foreground = Palette::textPrimary().resolve(scheme);
    environment.secondary = Palette::textSecondary().resolve(scheme);
    return environment;
}

qreal PlainButtonStyle::opacity(const ButtonState &state) const
{
    const qreal pressedDim = 1.0 - 0.4 * state.pressed;
    return state.isEnabled ? pressedDim : 0.4 * pressedDim;
}

} // namespace quillbox
