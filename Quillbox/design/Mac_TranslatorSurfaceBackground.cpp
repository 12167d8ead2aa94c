/*
 * Paints a translucent backdrop by filling one rounded path three times: material, tint, then
 * diagonal gradient. The fills blend, so their order and opacities decide the result together.
 */
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Materials.h"
#include "Quillbox/design/Shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace quillbox {

Mac_TranslatorSurfaceBackground::Mac_TranslatorSurfaceBackground(qreal cornerRadius)
    : m_cornerRadius(cornerRadius)
{
}

qreal Mac_TranslatorSurfaceBackground::cornerRadiusIn(const QWidget *surface, qreal cornerRadius)
{
    // The attribute is read from the top-level window, since that decides whether the corners can
    // show what lies behind. The surface must not be null.
    return surface->window()->testAttribute(Qt::WA_TranslucentBackground) ? cornerRadius : 0;
}

void Mac_TranslatorSurfaceBackground::paint(QPainter &painter, const QRectF &rect, ColorScheme colorScheme) const
{
    // The three fills share this path, so their edges coincide.
    const QPainterPath shape = Shapes::roundedRect(rect, m_cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Materials::regular(colorScheme));
    // Built anew on every paint, as the surface's own tint.
    const AdaptiveColor tint(rgb255(44, 44, 46, 0.75), rgb255(255, 255, 255, 0.42));
    // In the dark scheme the material covers 0.82 and this tint 0.75, which leaves 0.18 x 0.25 =
    // 0.045 of what lies behind, before the gradient takes a little more.
    painter.fillPath(shape, tint.resolve(colorScheme));
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (colorScheme == ColorScheme::dark) {
        gradient.setColorAt(0, rgb255(50, 62, 92, 0.16));
        gradient.setColorAt(0.5, rgb255(42, 43, 54, 0.18));
        gradient.setColorAt(1, rgb255(72, 55, 88, 0.12));
    } else {
        gradient.setColorAt(0, rgb255(205, 225, 255, 0.72));
        gradient.setColorAt(0.42, rgb255(235, 243, 255, 0.36));
        gradient.setColorAt(1, rgb255(235, 222, 255, 0.56));
    }
    painter.fillPath(shape, gradient);
    painter.restore();
}

} // namespace quillbox
