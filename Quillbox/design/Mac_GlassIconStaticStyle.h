#pragma once

#include "Quillbox/design/Mac_GlassIconButtonStyle.h"
#include "Quillbox/design/ViewModifier.h"

namespace quillbox {

// The resting, enabled look of Mac_GlassIconButtonStyle for an icon that does nothing.
class Mac_GlassIconStaticStyle : public ViewModifier
{
public:
    explicit Mac_GlassIconStaticStyle(const Mac_GlassIconButtonStyle::Measurements &measurements);

    void paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    void paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    QPainterPath shape(const QRectF &rect) const override;
    LabelEnvironment labelEnvironment(ColorScheme scheme) const override;
    std::optional<QSizeF> fixedSize() const override { return QSizeF(m_size, m_size); }
    std::unique_ptr<ViewModifier> clone() const override { return std::make_unique<Mac_GlassIconStaticStyle>(*this); }

private:
    // Painting through the button style keeps the two looks one.
    class RestingButton : public Mac_GlassIconButtonStyle
    {
    public:
        using Mac_GlassIconButtonStyle::Mac_GlassIconButtonStyle;
        using Mac_GlassIconButtonStyle::paintBackground;
        using Mac_GlassIconButtonStyle::paintOverlay;
    };

    qreal m_size;
    RestingButton m_button;
};

} // namespace quillbox
