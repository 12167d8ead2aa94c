/*
 * Hosts one suggestion card in a frameless window that is larger than the card by the shadow's
 * margin on every side. Callers give and read the card's frame, and the margin is added and
 * removed here. The window's shape depends on the compositor: with one, the mask is cleared and
 * the shadow painted; without one, the window is cut to the card. That choice is made again
 * whenever the content, the frame or the visibility changes.
 */
#include "Quillbox/checker/ui/Mac_SuggestionPanel.h"

#include "Quillbox/checker/ui/Mac_SuggestionPopoverView.h"
#include "Quillbox/design/DropShadow.h"
#include "Quillbox/design/Shapes.h"
#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QPainter>

#include <cmath>

namespace quillbox {

namespace {

constexpr qreal shadowRadius = 8;
const QPointF shadowOffset(0, 2);

} // namespace

Mac_SuggestionPanel::Mac_SuggestionPanel()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                  | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
}

int Mac_SuggestionPanel::shadowMargin()
{
    // The downward offset is added on all four sides, so one margin serves them all, and the sum
    // is rounded up to whole pixels.
    return static_cast<int>(std::ceil(DropShadow::reach(shadowRadius) + std::abs(shadowOffset.y())));
}

void Mac_SuggestionPanel::setContent(Mac_SuggestionPopoverView *view)
{
    // The old card goes first, so the view passed in must not be the one already held. Null just
    // empties the panel.
    delete m_view;
    m_view = view;
    if (!m_view)
        return;
    m_view->setParent(this);
    m_view->move(shadowMargin(), shadowMargin());
    m_view->show();
    updateShape();
}

void Mac_SuggestionPanel::setCardFrame(const QRect &frame)
{
    const int margin = shadowMargin();
    // With a margin of 12, a 300 × 120 card at (100, 50) gives a 324 × 144 window at (88, 38);
    // cardFrame undoes the same sum.
    setGeometry(frame.adjusted(-margin, -margin, margin, margin));
    if (m_view)
        m_view->setGeometry(margin, margin, frame.width(), frame.height());
    updateShape();
}

QRect Mac_SuggestionPanel::cardFrame() const
{
    const int margin = shadowMargin();
    return geometry().adjusted(margin, margin, -margin, -margin);
}

void Mac_SuggestionPanel::orderFront()
{
    if (!isVisible())
        show();
    raise();
}

void Mac_SuggestionPanel::orderOut()
{
    hide();
}

void Mac_SuggestionPanel::paintEvent(QPaintEvent *)
{
    if (!m_view || !DesktopCompositor::isCompositing())
        return;
    QPainter painter(this);
    DropShadow::paint(painter, QRectF(m_view->geometry()), Mac_SuggestionPopoverView::cornerRadius, QColor(0, 0, 0, 56),
                      shadowRadius, shadowOffset);
}

void Mac_SuggestionPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // updateShape returns early while the panel is hidden, so changes made before showing take
    // effect here.
    updateShape();
}

void Mac_SuggestionPanel::updateShape()
{
    if (!isVisible() || !m_view)
        return;
    if (DesktopCompositor::isCompositing()) {
        clearMask();
        return;
    }
    // Without blending the rounded corners and the shadow would show black: only the card itself shows.
    const QPainterPath card = Shapes::roundedRect(QRectF(m_view->geometry()), Mac_SuggestionPopoverView::cornerRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

} // namespace quillbox
