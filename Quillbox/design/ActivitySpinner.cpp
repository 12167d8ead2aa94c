/*
 * Draws a ring of spokes with one bright spoke that runs round. A timer moves m_phase on and asks
 * for a repaint, and paintEvent hands the phase to the static paint, which keeps no state of its
 * own. Showing the widget starts the timer and hiding it stops it, so the phase carries on from
 * where it stood.
 */
#include "Quillbox/design/ActivitySpinner.h"

#include "Quillbox/design/AdaptiveColor.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace quillbox {

namespace {

constexpr int spokeCount = 12;

} // namespace

ActivitySpinner::ActivitySpinner(QColor tint, QWidget *parent)
    : QWidget(parent)
    , m_tint(std::move(tint))
    , m_timer(new QTimer(this))
{
    // Integer division gives 83 ms a step, so one full turn takes 996 ms.
    m_timer->setInterval(1000 / spokeCount);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % spokeCount;
        update();
    });
    setFixedSize(16, 16);
}

void ActivitySpinner::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

bool ActivitySpinner::isSpinning() const
{
    return m_timer->isActive();
}

void ActivitySpinner::paint(QPainter &painter, const QRectF &rect, const QColor &tint, int phase)
{
    const qreal side = std::min(rect.width(), rect.height());
    const qreal outer = side / 2, inner = side * 0.24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    for (int i = 0; i < spokeCount; ++i) {
        // The spoke at the phase is the brightest; the ones behind it fade.
        const int age = (phase - i + spokeCount) % spokeCount;
        // With phase 2, spoke 2 has age 0 and opacity 1.0, spoke 1 has age 1, and spoke 3 has age
        // 11 and opacity 0.25.
        QPen pen(withOpacity(tint, 1.0 - 0.75 * age / (spokeCount - 1)), std::max(side * 0.09, 1.0));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / spokeCount);
        // A round cap reaches half a pen width past the end point, so the outer end is pulled in
        // to stay within the square.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + pen.widthF() / 2));
        painter.restore();
    }
    painter.restore();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The platform spinner at 0.7 of its 16-point frame.
    const QRectF frame(rect());
    const qreal side = frame.width() * 0.7;
    paint(painter, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side), m_tint, m_phase);
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace quillbox
