#pragma once

#include "Quillbox/design/ButtonStyle.h"

namespace quillbox {

// A square or, with a radius of half the size, round glass button around an icon
// ({.size = 32, .cornerRadius = 16} in use). The label brings its own font.
class Mac_GlassIconButtonStyle : public ButtonStyle
{
public:
    struct Measurements {
        qreal size;
        qreal cornerRadius;
    };

    explicit Mac_GlassIconButtonStyle(const Measurements &measurements);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {160, 160, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_GlassIconButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                      ColorScheme scheme) const override;

private:
    qreal m_size;
    qreal m_cornerRadius;
};

} // namespace quillbox
