#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// The capsule buttons of the suggestion card: "Apply" always on the accent colour, the secondary ones clear
// until the card says the pointer is on them.
class Mac_SuggestionPillStyle : public ButtonStyle
{
public:
    enum class Kind { apply, secondary };

    Mac_SuggestionPillStyle(Kind kind, bool isHighlighted);

    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {}; }
    bool isOn() const override { return m_isHighlighted; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_SuggestionPillStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    QMarginsF labelPadding() const override;
    qreal scale(const ButtonState &) const override { return 1.0; }

private:
    Kind m_kind;
    bool m_isHighlighted;
};

} // namespace quillbox
