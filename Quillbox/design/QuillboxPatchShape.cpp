/*
 * Builds a closed outline clockwise from the top left, with curves only at the two right-hand
 * corners.
 */
#include "Quillbox/design/QuillboxPatchShape.h"

#include <algorithm>

namespace quillbox {

QuillboxPatchShape::QuillboxPatchShape(qreal radius)
    : m_radius(radius)
{
}

QPainterPath QuillboxPatchShape::path(const QRectF &rect) const
{
    // Limited to half of each side so the curves cannot overlap: a radius of 15 in a 37 x 20
    // rectangle becomes 10.
    const qreal r = std::min({m_radius, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + r));
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - r, rect.bottom()));
    path.lineTo(rect.left(), rect.bottom());
    path.closeSubpath();
    return path;
}

} // namespace quillbox
