/*
 * Follows its parent's size and stacking through an event filter, and paints in two passes: first
 * it erases the corners, then it strokes the outline. Both passes use the same bounds and radius,
 * so the stroke runs along the erased edge.
 */
#include "Quillbox/library/ui/LibraryRoundedFrame.h"

#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/Mac_TranslatorSurfaceBackground.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/Shapes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillbox {

LibraryRoundedFrame::LibraryRoundedFrame(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The parent is used at once and must not be null.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
}

bool LibraryRoundedFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Raising is queued because ChildAdded arrives while the child is still being put under the
    // parent.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            // A child added later would otherwise paint over the outline.
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryRoundedFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = Mac_TranslatorSurfaceBackground::cornerRadiusIn(this, m_radius);
    QPainterPath outside;
    outside.addRect(bounds);
    outside = outside.subtracted(Shapes::roundedRect(bounds, radius));
    // The pixels the children drew beyond the corners become transparent again.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // This mode removes by the source's alpha, so black matters only for being opaque; an edge
    // pixel half covered keeps half of what it had.
    painter.fillPath(outside, Qt::black);
    // Without this, the stroke would erase as well.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Shapes::strokeInside(painter, bounds, radius, Palette::hairlineStroke().resolve(Appearance::of(this)));
}

} // namespace quillbox
