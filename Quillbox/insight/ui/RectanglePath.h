#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

namespace quillbox {

struct RecognizedText;

// The outline of one text box through its four absolute corners, and the frame its translation is
// drawn in: as wide as the top edge, as high as the left edge, turned to the top edge's direction
// about the corners' mean.
struct RectanglePath {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;

    static RectanglePath of(const RecognizedText &box);

    // topLeft, topRight, bottomRight, bottomLeft and back to topLeft, without a close element.
    QPainterPath path() const;
    QSizeF textFrameSize() const;
    // The direction from topLeft to topRight in degrees, in [0, 360), y pointing down.
    double textAngle() const;
    QPointF centre() const;
};

} // namespace quillbox
