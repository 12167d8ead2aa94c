#include "Quillbox/insight/ui/Mac_TypingDotsView.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Palette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal dotSize = 6;
constexpr qreal dotSpacing = 4;
constexpr qreal inset = 2;
// Each dot eases in and out over 0.55 s, reversing on every repeat, 0.15 s after the one before.
constexpr int swingMs = 550;
constexpr int staggerMs = 150;
constexpr int cycleMs = 2 * swingMs;

// How far the dot is towards full size at a time in the endless animation, 0 before its delay.
qreal dotProgress(int elapsedMs, int index)
{
    const int local = elapsedMs - staggerMs * index;
    if (local <= 0)
        return 0;
    const int inCycle = local % cycleMs;
    const qreal linear = inCycle < swingMs ? qreal(inCycle) / swingMs : qreal(cycleMs - inCycle) / swingMs;
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(linear);
}

} // namespace

Mac_TypingDotsView::Mac_TypingDotsView(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAccessibleName(tr("AI is typing"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Long enough for every dot to have started; it then loops over whole cycles.
    m_animation->setStartValue(0);
    m_animation->setEndValue(cycleMs * 60);
    m_animation->setDuration(cycleMs * 60);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool Mac_TypingDotsView::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize Mac_TypingDotsView::sizeHint() const
{
    return {int(3 * dotSize + 2 * dotSpacing), int(dotSize + 2 * inset)};
}

void Mac_TypingDotsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = withOpacity(Palette::textPrimary().resolve(Appearance::of(this)), 0.4);
    const int elapsed = m_animation->currentValue().toInt();
    for (int index = 0; index < 3; ++index) {
        const qreal progress = isAnimating() ? dotProgress(elapsed, index) : 0;
        const qreal scale = 0.65 + 0.35 * progress;
        const qreal opacity = 0.45 + 0.55 * progress;
        const QPointF center(dotSize / 2 + index * (dotSize + dotSpacing), height() / 2.0);
        painter.setOpacity(opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(center, dotSize * scale / 2, dotSize * scale / 2);
    }
}

void Mac_TypingDotsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void Mac_TypingDotsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}

} // namespace quillbox
