#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The accent-filled action buttons of the writing-assistant pages ("Add", "Add rule"): a white
// semibold label on a rounded accent rectangle that fades to 40 % while the button is disabled.
class SettingsFilledButtonStyle : public ButtonStyle
{
public:
    explicit SettingsFilledButtonStyle(qreal height);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    ButtonAnimations animations() const override { return {0, 0, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<SettingsFilledButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    QMarginsF labelPadding() const override;
    qreal scale(const ButtonState &) const override { return 1.0; }
    // The fill says the button is off, so the label keeps full strength.
    qreal opacity(const ButtonState &state) const override;

private:
    qreal m_height;
};

} // namespace quillbox
