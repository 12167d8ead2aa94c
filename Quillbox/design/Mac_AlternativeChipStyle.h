/*
 * Describes a chip style whose selected flag is given at construction and reported through isOn(),
 * while the paint methods work from the amounts in the ButtonState they are handed. The style
 * itself holds no animation progress.
 */
#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The capsule chip of one alternative translation; its text wraps (give the label wraps()).
class Mac_AlternativeChipStyle : public ButtonStyle
{
public:
    explicit Mac_AlternativeChipStyle(bool isSelected);

    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {150, 150, 0}; }
    bool isOn() const override { return m_isSelected; }
    // The copy carries the selected flag along, and the caller owns it.
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_AlternativeChipStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                      ColorScheme scheme) const override;
    // Adds up to 24 across and 8 down.
    QMarginsF labelPadding() const override { return {12, 4, 12, 4}; }
    // The chip has no enabled handling.
    qreal scale(const ButtonState &state) const override { return 1.0 - 0.03 * state.pressed; }
    qreal opacity(const ButtonState &) const override { return 1.0; }

private:
    // There is no setter: a change of selection takes another style object.
    bool m_isSelected;
};

} // namespace quillbox
