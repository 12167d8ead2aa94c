#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quillbox {

// The patch outline of the brand badge: square corners on the left, two rounded ones on the right.
class QuillboxPatchShape
{
public:
    explicit QuillboxPatchShape(qreal radius);

    QPainterPath path(const QRectF &rect) const;
    qreal radius() const { return m_radius; }

private:
    qreal m_radius;
};

} // namespace quillbox
