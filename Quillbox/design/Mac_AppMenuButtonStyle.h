/*
 * Describes a square menu trigger that reports its open flag through isOn() and otherwise draws
 * from the ButtonState it is given. The flag is set at construction and has no setter.
 */
#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The 28-point square trigger of the translator's own menu.
class Mac_AppMenuButtonStyle : public ButtonStyle
{
public:
    explicit Mac_AppMenuButtonStyle(bool isOpen);

    // The label's size is ignored: the button is 28 by 28 around whatever it holds.
    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {140, 0, 140}; }
    bool isOn() const override { return m_isOpen; }
    // The copy keeps the open flag.
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_AppMenuButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    // Only the icon dims when disabled.
    qreal opacity(const ButtonState &) const override { return 1.0; }

private:
    bool m_isOpen;
};

} // namespace quillbox
