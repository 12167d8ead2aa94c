#pragma once

#include "Quillbox/design/ButtonStyle.h"
#include "Quillbox/design/FontWeight.h"

namespace quillbox {

// The plain button style: the label alone in the primary colour, dimmed while held down. Views pass the
// label's font; pointSize and weight are the defaults for items that name none.
class PlainButtonStyle : public ButtonStyle
{
public:
    explicit PlainButtonStyle(qreal pointSize = 13, FontWeight weight = FontWeight::regular);

    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    ButtonAnimations animations() const override { return {0, 0, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<PlainButtonStyle>(*this); }

protected:
    void paintBackground(QPainter &, const QRectF &, const ButtonState &, ColorScheme) const override { }
    qreal scale(const ButtonState &) const override { return 1.0; }
    qreal opacity(const ButtonState &state) const override;

private:
    qreal m_pointSize;
    FontWeight m_weight;
};

} // namespace quillbox
