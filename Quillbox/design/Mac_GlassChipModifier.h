#pragma once

#include "Quillbox/design/ViewModifier.h"

namespace quillbox {

// The glass surface behind any content: thin material, glassFill, the hairline border, clipped to the shape.
class Mac_GlassChipModifier : public ViewModifier
{
public:
    explicit Mac_GlassChipModifier(qreal cornerRadius);

    void paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    void paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    QPainterPath shape(const QRectF &rect) const override;
    std::unique_ptr<ViewModifier> clone() const override { return std::make_unique<Mac_GlassChipModifier>(*this); }

private:
    qreal m_cornerRadius;
};

} // namespace quillbox
