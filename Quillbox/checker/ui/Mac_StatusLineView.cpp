/*
 * Paints one status as a thin coloured bar and, for the checking state, animates its opacity. The
 * first show event builds an endless animation that writes m_opacity and asks for a repaint;
 * hiding pauses it and a later show resumes it. Painting has two paths, chosen by setTranslucent:
 * a blended capsule with a glow, or a plain opaque rectangle. The status is fixed at construction,
 * so another status needs another view.
 */
#include "Quillbox/checker/ui/Mac_StatusLineView.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Palette.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace quillbox {

namespace {

constexpr qreal glowRadius = 3;
constexpr qreal glowOpacity = 0.5;

const AdaptiveColor &systemGreen()
{
    static const AdaptiveColor color(rgb255(48, 209, 88), rgb255(52, 199, 89));
    return color;
}

const AdaptiveColor &systemGray()
{
    static const AdaptiveColor color(rgb255(152, 152, 157), rgb255(142, 142, 147));
    return color;
}

} // namespace

// The checking state starts at dimOpacity, the value the pulse starts from, so the first paint
// does not flash at full strength.
Mac_StatusLineView::Mac_StatusLineView(Mac_CheckerStatus status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
    , m_opacity(status.kind == Mac_CheckerStatus::Kind::Checking ? dimOpacity : 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size);
}

Mac_StatusLineView::~Mac_StatusLineView() = default;

QColor Mac_StatusLineView::color(const Mac_CheckerStatus &status, ColorScheme scheme)
{
    switch (status.kind) {
    case Mac_CheckerStatus::Kind::Issues:
        return Palette::danger().resolve(scheme);
    case Mac_CheckerStatus::Kind::Checking:
        return Palette::accent().resolve(scheme);
    case Mac_CheckerStatus::Kind::Clean:
        return systemGreen().resolve(scheme);
    case Mac_CheckerStatus::Kind::Failed:
        return systemGray().resolve(scheme);
    }
    // Reached only by a kind that has no case above; the result is an invalid QColor.
    return {};
}

QRect Mac_StatusLineView::opaqueBar()
{
    // The cast comes before the halving, so x is int(5.0) / 2 = 2 and y is int(4.0) / 2 = 2. The
    // bar sits on whole pixels here, while the blended one starts at x 2.5.
    return {int(size.width() - barSize.width()) / 2, int(size.height() - barSize.height()) / 2, int(barSize.width()),
            int(barSize.height())};
}

void Mac_StatusLineView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    update();
}

void Mac_StatusLineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fill = color(m_status, Appearance::of(this));
    if (!m_translucent) {
        // The dim end of the pulse is mixed with black, which is what shows through here.
        painter.fillRect(
            opaqueBar(),
            QColor::fromRgbF(fill.redF() * m_opacity, fill.greenF() * m_opacity, fill.blueF() * m_opacity));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF bar(QPointF((width() - barSize.width()) / 2, (height() - barSize.height()) / 2), barSize);
    const qreal radius = barSize.width() / 2;
    // With no offset and the fill's own colour, the shadow becomes an even glow. It is drawn first
    // so that the bar lies on top.
    DropShadow::paint(painter, bar, radius, withOpacity(fill, glowOpacity), glowRadius, QPointF());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bar, radius, radius);
}

void Mac_StatusLineView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_status.kind != Mac_CheckerStatus::Kind::Checking)
        return;
    // The pulse is built once; showing the view again goes on from where hideEvent paused it.
    if (m_pulse) {
        if (m_pulse->state() == QAbstractAnimation::Paused)
            m_pulse->resume();
        return;
    }
    auto *group = new QSequentialAnimationGroup(this);
    // The steps run from 0.25 to 1 and back, 650 ms each, so a loop lasts 1.3 s and ends on the
    // value it starts with, without a jump.
    for (const auto &[from, to] : {std::pair{dimOpacity, 1.0}, std::pair{1.0, dimOpacity}}) {
        auto *step = new QVariantAnimation(group);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(pulseMilliseconds);
        step->setEasingCurve(QEasingCurve::InOutSine);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        group->addAnimation(step);
    }
    // A loop count of -1 repeats without end. The group is a child of the view and is deleted with
    // it.
    group->setLoopCount(-1);
    m_pulse = group;
    group->start();
}

void Mac_StatusLineView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden bar does not keep the program awake.
    if (m_pulse)
        m_pulse->pause();
}

} // namespace quillbox
