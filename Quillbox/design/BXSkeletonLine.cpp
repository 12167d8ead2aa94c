/*
 * Draws a rounded placeholder bar whose opacity swells and fades. An endless animation supplies a
 * value that its handler folds into m_pulse, and paintEvent passes that to the static paint. The
 * animation runs from showEvent to hideEvent.
 */
#include "Quillbox/design/BXSkeletonLine.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Shapes.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace quillbox {

BXSkeletonLine::BXSkeletonLine(qreal widthFraction, QWidget *parent)
    : QWidget(parent)
    , m_widthFraction(widthFraction)
    , m_animation(new QVariantAnimation(this))
{
    // One run is there and back: 0 to 2 linearly, folded and eased in and out each way.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(2000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal v = value.toReal();
        // The second half mirrors the first: 0.5 and 1.5 both give progress 0.5. The value 2 folds
        // to 0, so the jump back to the start of the loop can't be seen.
        m_pulse = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(v <= 1 ? v : 2 - v);
        update();
    });
    setFixedHeight(14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool BXSkeletonLine::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void BXSkeletonLine::paint(QPainter &painter, const QRectF &rect, qreal widthFraction, ColorScheme scheme, qreal pulse)
{
    const QColor base = scheme == ColorScheme::dark ? rgb255(245, 245, 247) : rgb255(15, 23, 42);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bar hangs from the top of rect and is 14 high regardless of rect's height; only its
    // width follows rect.
    painter.fillPath(Shapes::roundedRect(QRectF(rect.left(), rect.top(), rect.width() * widthFraction, 14), 6),
                     withOpacity(base, 0.08 + 0.07 * pulse));
    painter.restore();
}

void BXSkeletonLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_widthFraction, Appearance::of(this), m_pulse);
}

void BXSkeletonLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting a stopped animation begins at time 0, so each showing opens at the faintest point.
    m_animation->start();
}

void BXSkeletonLine::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

} // namespace quillbox
