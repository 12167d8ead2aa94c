/*
 * Keeps a frameless, input-transparent window in step with the view that fills it and decides how
 * its unpainted part stays invisible. A resize, a show or a change of the view's content leads to
 * a shape update, which asks whether a compositor blends the desktop. If so, the mask is removed
 * and translucency is enough. If not, the view is rendered into an alpha image, and the pixels it
 * covers become the window's mask.
 */
#include "Quillbox/checker/ui/Mac_OverlayWindow.h"

#include "Quillbox/checker/ui/Mac_SquiggleLayerView.h"
#include "Quillbox/platform/display/DesktopCompositor.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace quillbox {

Mac_OverlayWindow::Mac_OverlayWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                  | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_view(new Mac_SquiggleLayerView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    connect(m_view, &Mac_SquiggleLayerView::contentChanged, this, &Mac_OverlayWindow::updateShape);
}

void Mac_OverlayWindow::orderFront()
{
    if (!isVisible())
        show();
    // Unmanaged windows keep their place in the stack: a window raised since would cover the squiggles.
    raise();
}

void Mac_OverlayWindow::orderOut()
{
    hide();
}

QRegion Mac_OverlayWindow::paintedRegion(const Mac_SquiggleLayerView &view)
{
    QRectF bounds;
    // Half the pen, 0.75, reaches beyond the wave; the full 1.5 leaves room for rounding. It also
    // gives a wave that is a single point an area, as uniting with a null rectangle adds nothing.
    const qreal reach = Mac_SquiggleLayerView::lineWidth;
    for (const Mac_SquiggleLayerView::Underline &underline : view.underlines())
        bounds |= Mac_SquiggleLayerView::wave(underline.rect).boundingRect().adjusted(-reach, -reach, reach, reach);
    if (const auto highlight = view.highlight())
        bounds |= Mac_SquiggleLayerView::highlightShape(*highlight).boundingRect().adjusted(-1, -1, 1, 1);
    const QRect area = bounds.toAlignedRect().intersected(view.rect());
    if (area.isEmpty())
        return {};
    // Only the painted part is rendered, not a screen-sized image.
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Moves the view's coordinates onto the small image; the region is moved back by the same
        // offset below.
        painter.translate(-area.topLeft());
        view.paint(painter, false);
    }
    QRegion region(QBitmap::fromImage(image.createAlphaMask()));
    region.translate(area.topLeft());
    return region;
}

void Mac_OverlayWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    updateShape();
}

void Mac_OverlayWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateShape();
}

void Mac_OverlayWindow::updateShape()
{
    // A hidden window is skipped because showEvent() brings the shape up to date.
    if (!isVisible())
        return;
    const bool compositing = DesktopCompositor::isCompositing();
    // The view must paint in the mode the mask is made for, or the mask and the pixels would
    // differ.
    m_view->setTranslucent(compositing);
    if (compositing) {
        clearMask();
        return;
    }
    const QRegion painted = paintedRegion(*m_view).translated(m_view->pos());
    // An empty mask would mean no shape at all, which shows the whole window: keep one pixel off screen.
    setMask(painted.isEmpty() ? QRegion(-1, -1, 1, 1) : painted);
}

} // namespace quillbox
