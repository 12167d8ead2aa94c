/*
 * Floats widgets over the popup's content on a see-through widget and cuts that widget down to
 * their rectangles with a mask. addOverlay() tags, adopts and stacks a widget; from then on the
 * event filter and childEvent() keep the mask in step as overlays move, resize, show, hide or go.
 * The same filter, installed on the parent, gives the layer and the shadow pane the parent's size
 * at each resize.
 */
#include "Quillbox/translator/ui/Mac_PopupOverlayLayer.h"

#include <QChildEvent>
#include <QEvent>
#include <QRegion>

#include <algorithm>

namespace quillbox {

namespace {
constexpr auto zIndexProperty = "quillboxOverlayZ";
}

Mac_PopupOverlayLayer::Mac_PopupOverlayLayer(QWidget *parent)
    : QWidget(parent)
    , m_shadowPane(new QWidget(parent))
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_shadowPane->setAttribute(Qt::WA_NoSystemBackground);
    m_shadowPane->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateMask();
    if (parent)
        parent->installEventFilter(this);
}

Mac_PopupOverlayLayer::~Mac_PopupOverlayLayer()
{
    delete m_shadowPane;
}

void Mac_PopupOverlayLayer::addOverlay(QWidget *overlay, int zIndex)
{
    overlay->setProperty(zIndexProperty, zIndex);
    overlay->setParent(this);
    overlay->installEventFilter(this);
    restack();
    overlay->show();
    raise();
    // The pane goes directly below the raised layer, so shadows lie over the content but under the
    // overlays.
    m_shadowPane->stackUnder(this);
    updateMask();
}

int Mac_PopupOverlayLayer::zIndex(const QWidget *overlay) const
{
    return overlay->property(zIndexProperty).toInt();
}

void Mac_PopupOverlayLayer::restack()
{
    // Moving a shadow out is no change of the overlays: the mask waits until they are stacked.
    m_restacking = true;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents))
            child->setParent(m_shadowPane);
    }
    m_restacking = false;
    QList<QWidget *> overlays = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    std::stable_sort(overlays.begin(), overlays.end(),
                     [this](const QWidget *a, const QWidget *b) { return zIndex(a) < zIndex(b); });
    // Raising from the lowest z-index up leaves the highest on top: 50 is raised first, then 100
    // over it. Equal values keep the child order, in which a newcomer comes last.
    for (QWidget *overlay : overlays)
        overlay->raise();
}

void Mac_PopupOverlayLayer::updateMask()
{
    QRegion region;
    for (const QWidget *overlay : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isHidden() and not isVisible(): while the layer itself is hidden none of its children is
        // visible, and it could never come back.
        if (!overlay->isHidden())
            region += overlay->geometry();
    }
    // An empty mask would mean none at all; a layer without overlays is hidden instead.
    setVisible(!region.isEmpty());
    if (!region.isEmpty())
        setMask(region);
}

bool Mac_PopupOverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_shadowPane->setGeometry(parentWidget()->rect());
    } else if (watched != parent()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            updateMask();
            break;
        default:
            break;
        }
    }
    // The events are only watched; each still reaches its widget.
    return false;
}

void Mac_PopupOverlayLayer::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->removed() && !m_restacking)
        updateMask();
}

} // namespace quillbox
