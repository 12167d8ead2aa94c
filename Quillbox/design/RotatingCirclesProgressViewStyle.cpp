/*
 * Draws a progress spinner of dots orbiting a common centre. No timer or position is kept: paint()
 * turns the gap between the start time and the caller's now into seconds, angles() turns those
 * into degrees, and paintDots() draws them. The dots move only if the caller repaints with a fresh
 * now.
 */
#include "Quillbox/design/RotatingCirclesProgressViewStyle.h"

#include "Quillbox/design/Palette.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal orbit = 50;
constexpr qreal dotSize = 20;

} // namespace

RotatingCirclesProgressViewStyle::RotatingCirclesProgressViewStyle()
    : RotatingCirclesProgressViewStyle(Scheduler::shared().now())
{
}

RotatingCirclesProgressViewStyle::RotatingCirclesProgressViewStyle(QDateTime startTime)
    : m_startTime(std::move(startTime))
{
}

std::array<qreal, 4> RotatingCirclesProgressViewStyle::angles(qreal seconds)
{
    // 360 / 1.3 degrees a second for the first dot; the factors speed up the others. At 0.65 s the
    // angles are 180, 198, 216 and 234.
    const qreal x = seconds * 276.9230769230769;
    // fmod keeps the sign of the dividend.
    return {std::fmod(x, 360.0), std::fmod(1.1 * x, 360.0), std::fmod(1.2 * x, 360.0), std::fmod(1.3 * x, 360.0)};
}

void RotatingCirclesProgressViewStyle::paint(QPainter &painter, const QRectF &frame, const QDateTime &now,
                                             ColorScheme scheme) const
{
    paintDots(painter, frame, m_startTime.msecsTo(now) / 1000.0, scheme);
}

void RotatingCirclesProgressViewStyle::paintDots(QPainter &painter, const QRectF &frame, qreal seconds,
                                                 ColorScheme scheme)
{
    const auto degrees = angles(seconds);
    const QColor colors[] = {Palette::bxLightBlue().resolve(scheme), Palette::bxLightGray().resolve(scheme),
                             Palette::bxDarkBlue().resolve(scheme), Palette::bxDarkGray().resolve(scheme)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Drawn in order, so the dark-grey dot lies on top where they meet.
    for (int i = 0; i < 4; ++i) {
        // Saved for each dot, or the translations and rotations would add up from one dot to the
        // next.
        painter.save();
        painter.translate(frame.center());
        painter.rotate(degrees[size_t(i)]);
        painter.setBrush(colors[i]);
        painter.drawEllipse(QPointF(orbit, 0), dotSize / 2, dotSize / 2);
        painter.restore();
    }
    painter.restore();
}

} // namespace quillbox
