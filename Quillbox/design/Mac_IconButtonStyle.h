#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// A borderless square icon button with a faint rounded highlight under the pointer
// ({.size = 28, .cornerRadius = 6, .iconSize = 14} in use).
class Mac_IconButtonStyle : public ButtonStyle
{
public:
    struct Measurements {
        qreal size;
        qreal cornerRadius;
        qreal iconSize;
    };

    explicit Mac_IconButtonStyle(const Measurements &measurements);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {160, 160, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_IconButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    // Only the icon dims when disabled.
    qreal opacity(const ButtonState &) const override { return 1.0; }

private:
    qreal m_size;
    qreal m_cornerRadius;
    qreal m_iconSize;
};

} // namespace quillbox
