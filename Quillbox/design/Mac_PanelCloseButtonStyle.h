#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The small text-only close button of the insight panels.
class Mac_PanelCloseButtonStyle : public ButtonStyle
{
public:
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    ButtonAnimations animations() const override { return {150, 0, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_PanelCloseButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &, const QRectF &, const ButtonState &, ColorScheme) const override { }
    // The close button has no enabled handling.
    qreal scale(const ButtonState &state) const override { return 1.0 - 0.03 * state.pressed; }
    qreal opacity(const ButtonState &) const override { return 1.0; }
};

} // namespace quillbox
