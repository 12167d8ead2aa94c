#pragma once

#include "Quillbox/design/ButtonStyle.h"
#include "Quillbox/design/Mac_ToolPillTone.h"

namespace quillbox {

// The Improve and Explain pills; an active pill (its panel open) is filled with the tone's gradient.
class Mac_ToolPillButtonStyle : public ButtonStyle
{
public:
    Mac_ToolPillButtonStyle(Mac_ToolPillTone tone, bool isActive);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    // Emphasis (active, hovered or pressed) eases over 0.15 s.
    ButtonAnimations animations() const override { return {150, 150, 150}; }
    bool isOn() const override { return m_isActive; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_ToolPillButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                      ColorScheme scheme) const override;
    QMarginsF labelPadding() const override { return {10, 0, 10, 0}; }

private:
    Mac_ToolPillTone m_tone;
    bool m_isActive;
};

} // namespace quillbox
