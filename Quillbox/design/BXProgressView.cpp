/*
 * Paints a translucent grey backdrop with the progress style's dots in the middle. The timer does
 * nothing but ask for repaints; each paint passes the current time to m_style, so a late or
 * dropped tick loses no count kept here. Showing and hiding start and stop the timer.
 */
#include "Quillbox/design/BXProgressView.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QPainter>
#include <QTimer>

namespace quillbox {

namespace {

constexpr qreal frameSide = 100;
// The default padding around the progress frame.
constexpr qreal padding = 16;

} // namespace

BXProgressView::BXProgressView(QWidget *parent)
    : QWidget(parent)
    , m_frameTimer(new QTimer(this))
{
    // Once per display frame.
    m_frameTimer->setInterval(16);
    // update has several overloads, and qOverload<>() picks the one without arguments.
    connect(m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

bool BXProgressView::isAnimating() const
{
    return m_frameTimer->isActive();
}

QSize BXProgressView::sizeHint() const
{
    // The frame plus padding on both sides: 100 + 2 * 16 = 132.
    const int side = int(frameSide + 2 * padding);
    return {side, side};
}

void BXProgressView::paint(QPainter &painter, const QRectF &rect, const QDateTime &now) const
{
    painter.fillRect(rect, rgb255(142, 142, 147, 0.4));
    // The dots keep their 100-point frame, centred, whatever the size of rect; only the backdrop
    // grows.
    const QRectF frame(rect.center().x() - frameSide / 2, rect.center().y() - frameSide / 2, frameSide, frameSide);
    m_style.paint(painter, frame, now, Appearance::of(this));
}

void BXProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), Scheduler::shared().now());
}

void BXProgressView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frameTimer->start();
}

void BXProgressView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frameTimer->stop();
}

} // namespace quillbox
