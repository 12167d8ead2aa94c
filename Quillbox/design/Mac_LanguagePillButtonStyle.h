#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The glass capsule that shows a language and opens its dropdown. The label brings its font, colours and
// padding; a chevron in it can flip with rotatedWhenOn(180) as the dropdown opens.
class Mac_LanguagePillButtonStyle : public ButtonStyle
{
public:
    explicit Mac_LanguagePillButtonStyle(bool isOpen);

    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    // The open flag eases over the chevron's 0.15 s.
    ButtonAnimations animations() const override { return {160, 160, 150}; }
    bool isOn() const override { return m_isOpen; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_LanguagePillButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                      ColorScheme scheme) const override;

private:
    bool m_isOpen;
};

} // namespace quillbox
