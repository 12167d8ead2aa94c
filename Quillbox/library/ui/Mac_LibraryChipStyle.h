#pragma once

#include "Quillbox/design/ButtonStyle.h"
#include "Quillbox/library/ui/Mac_LibraryChip.h"

namespace quillbox {

// The drawing of a library chip as a button style: fill, hover tint and outline behind the label.
// The owner's hover flag counts, not the pointer's, so a chip looks the same in a row and a button.
class Mac_LibraryChipStyle : public ButtonStyle
{
public:
    struct Metrics {
        qreal horizontalPadding;
        qreal height;
        qreal symbolFontSize;
        qreal titleFontSize;
        qreal cornerRadius;
        qreal defaultTextOpacity;
    };
    static Metrics metrics(Mac_LibraryChipSize size);

    explicit Mac_LibraryChipStyle(const Mac_LibraryChip &chip);

    QSizeF sizeThatFits(const QSizeF &labelSize) const override;
    LabelEnvironment labelEnvironment(const ButtonState &state, ColorScheme scheme) const override;
    QPainterPath hitShape(const QRectF &rect) const override;
    ButtonAnimations animations() const override { return {0, 0, 0}; }
    bool isOn() const override { return m_chip.isActive; }
    std::unique_ptr<ButtonStyle> clone() const override { return std::make_unique<Mac_LibraryChipStyle>(*this); }

protected:
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state,
                         ColorScheme scheme) const override;
    void paintOverlay(QPainter &painter, const QRectF &rect, const ButtonState &state,
                      ColorScheme scheme) const override;
    QMarginsF labelPadding() const override;
    qreal scale(const ButtonState &) const override { return 1.0; }
    qreal opacity(const ButtonState &) const override { return 1.0; }

private:
    Mac_LibraryChip m_chip;
    Metrics m_metrics;
};

} // namespace quillbox
