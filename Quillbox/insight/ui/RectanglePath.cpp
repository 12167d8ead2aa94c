/*
 * Measures are worked out from the four stored corners on each call and nothing is cached, so a
 * result follows a changed corner at once.
 */
#include "Quillbox/insight/ui/RectanglePath.h"

#include "Quillbox/insight/model/RecognizedText.h"

#include <QLineF>

#include <cmath>
#include <numbers>

namespace quillbox {

RectanglePath RectanglePath::of(const RecognizedText &box)
{
    return {box.topLeft, box.topRight, box.bottomRight, box.bottomLeft};
}

QPainterPath RectanglePath::path() const
{
    QPainterPath outline(topLeft);
    outline.lineTo(topRight);
    outline.lineTo(bottomRight);
    outline.lineTo(bottomLeft);
    outline.lineTo(topLeft);
    return outline;
}

QSizeF RectanglePath::textFrameSize() const
{
    return {QLineF(topLeft, topRight).length(), QLineF(topLeft, bottomLeft).length()};
}

double RectanglePath::textAngle() const
{
    const double degrees = std::atan2(topRight.y() - topLeft.y(), topRight.x() - topLeft.x()) * 180 / std::numbers::pi;
    // atan2 yields negative angles for a top edge that rises to the right: from (0, 0) to (10,
    // -10) it gives -45, returned as 315.
    return degrees < 0 ? degrees + 360 : degrees;
}

QPointF RectanglePath::centre() const
{
    return (topLeft + topRight + bottomRight + bottomLeft) * 0.25;
}

} // namespace quillbox
