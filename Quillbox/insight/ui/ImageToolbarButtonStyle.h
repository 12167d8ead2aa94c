#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The buttons of the image window's dark toolbar: plain white symbols, and the two halves of the
// Translated/Original toggle, each bordered in the accent colour, filled with it while selected and
// rounded by 4 pt on its outer side only.
class ImageToolbarButtonStyle : public ButtonStyle
{
public:
    enum class Kind { symbol, leadingSegment, trailingSegment };

    ImageToolbarButtonStyle(Kind kind, bool isSelected = false);

    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {0, 0, 0}; }
    bool isOn() const override { return m_isSelected; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<ImageToolbarButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    qreal scale(const ButtonState &) const override { return 1.0; }
    qreal opacity(const ButtonState &state) const override;

private:
    Kind m_kind;
    bool m_isSelected;
};

} // namespace quillbox
