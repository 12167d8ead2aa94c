#pragma once

#include "Quillbox/design/ColorScheme.h"

#include <QDateTime>
#include <QRectF>

#include <array>

class QPainter;

namespace quillbox {

// Four coloured dots circling at different speeds; their positions are a pure function of the time since
// startTime (light blue once every 1.3 s, dark grey once a second).
class RotatingCirclesProgressViewStyle
{
public:
    // Starts now, on the shared scheduler's clock.
    RotatingCirclesProgressViewStyle();
    explicit RotatingCirclesProgressViewStyle(QDateTime startTime);

    QDateTime startTime() const { return m_startTime; }
    // Degrees of the light-blue, light-grey, dark-blue and dark-grey dots, t seconds after the start.
    static std::array<qreal, 4> angles(qreal seconds);
    // The dots of the moment now around the centre of frame (100 x 100 in use).
    void paint(QPainter &painter, const QRectF &frame, const QDateTime &now, ColorScheme scheme) const;
    static void paintDots(QPainter &painter, const QRectF &frame, qreal seconds, ColorScheme scheme);

private:
    QDateTime m_startTime;
};

} // namespace quillbox
