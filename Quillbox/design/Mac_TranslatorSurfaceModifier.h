#pragma once

#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/design/ViewModifier.h"

namespace quillbox {

// The translator surface behind any content, the surfaceStroke border over it, all clipped to the shape.
// In a widget: new ModifiedView(Mac_TranslatorSurfaceModifier(16), parent).
class Mac_TranslatorSurfaceModifier : public ViewModifier
{
public:
    explicit Mac_TranslatorSurfaceModifier(qreal cornerRadius);

    void paintBehind(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    void paintOver(QPainter &painter, const QRectF &rect, ColorScheme scheme) const override;
    QPainterPath shape(const QRectF &rect) const override;
    std::unique_ptr<ViewModifier> clone() const override
    {
        return std::make_unique<Mac_TranslatorSurfaceModifier>(*this);
    }

private:
    Mac_TranslatorSurfaceBackground m_background;
};

} // namespace quillbox
