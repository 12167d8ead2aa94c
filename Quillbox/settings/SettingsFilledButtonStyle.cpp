/*
 * Sizes and paints an accent-coloured button: the width follows the label, the height is fixed by
 * the constructor. Being disabled shows in the fill and being pressed in the overall opacity, so
 * the two effects do not add up.
 */
#include "Quillbox/settings/SettingsFilledButtonStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QPainter>

namespace quillbox {

namespace {
constexpr qreal horizontalPadding = 14;
constexpr qreal cornerRadius = 8;
} // namespace

SettingsFilledButtonStyle::SettingsFilledButtonStyle(qreal height)
    : m_height(height)
{
}

QSizeF SettingsFilledButtonStyle::sizeThatFits(const QSizeF &labelSize) const
{
    // A label 40 wide gives 40 + 2 * 14 = 68; its height is ignored. The padding must match
    // labelPadding().
    return {labelSize.width() + 2 * horizontalPadding, m_height};
}

QMarginsF SettingsFilledButtonStyle::labelPadding() const
{
    return {horizontalPadding, 0, horizontalPadding, 0};
}

LabelEnvironment SettingsFilledButtonStyle::labelEnvironment(const ButtonState &state, ColorScheme scheme) const
{
    return LabelEnvironment::make(scheme, Qt::white, 12, FontWeight::semibold, state.on);
}

void SettingsFilledButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                                                ColorScheme scheme) const
{
    const QColor accent = Palette::accent().resolve(scheme);
    painter.fillPath(Shapes::roundedRect(rect, cornerRadius), state.isEnabled ? accent : withOpacity(accent, 0.4));
}

qreal SettingsFilledButtonStyle::opacity(const ButtonState &state) const
{
    // A pressed value of 1 gives 0.8, and 0.5 gives 0.9.
    return state.isEnabled ? 1.0 - 0.2 * state.pressed : 1.0;
}

} // namespace quillbox
