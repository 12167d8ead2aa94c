/*
 * Declares a style that holds four measurements and a variant, copied in by the constructor and
 * only read by the methods. The button's state arrives as an argument instead of being stored,
 * which lets clone() be a plain copy.
 */
#pragma once

#include "Quillbox/design/ButtonStyle.h"
#include "Quillbox/design/Mac_GlassButtonVariant.h"

namespace quillbox {

// The text buttons: quiet glass (default) or the filled accent (primary). In use:
//   Mac_GlassButtonStyle({.height = 28, .horizontalPadding = 12, .fontSize = 12, .cornerRadius = 14}, variant)
// and the onboarding window's {32, 20, 13, 14} primary.
class Mac_GlassButtonStyle : public ButtonStyle
{
public:
    // An aggregate, so callers can name the fields. Their order matters to both positional and
    // designated initialisers.
    struct Measurements {
        qreal height;
        qreal horizontalPadding;
        qreal fontSize;
        qreal cornerRadius;
    };

    Mac_GlassButtonStyle(const Measurements &measurements, Mac_GlassButtonVariant variant);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath focusRingShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {160, 160, 0}; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_GlassButtonStyle>(*this); }

    qreal height() const { return m_height; }
    Mac_GlassButtonVariant variant() const { return m_variant; }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    // Has to match the 2 * m_horizontalPadding that sizeThatFits() adds, so the label gets its
    // full width back inside the padding.
    QMarginsF labelPadding() const override { return {m_horizontalPadding, 0, m_horizontalPadding, 0}; }

private:
    qreal m_height;
    qreal m_horizontalPadding;
    qreal m_fontSize;
    qreal m_cornerRadius;
    Mac_GlassButtonVariant m_variant;
};

} // namespace quillbox
