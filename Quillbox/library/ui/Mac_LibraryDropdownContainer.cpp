/*
 * Sizes a dropdown panel to its content and keeps a separate shadow widget in step with it. Layout
 * requests set a new height, while moves, resizes, restacking, showing and hiding are passed on to
 * the shadow from event(). The shadow exists only when the panel has a parent.
 */
#include "Quillbox/library/ui/Mac_LibraryDropdownContainer.h"

#include "Quillbox/design/AdaptiveColor.h"
#include "Quillbox/design/Appearance.h"
#include "Quillbox/design/FloatingPanelSurface.h"
#include "Quillbox/design/Palette.h"
#include "Quillbox/design/PanelShadow.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillbox {

namespace {

constexpr qreal cornerRadius = 12;

} // namespace

Mac_LibraryDropdownContainer::Mac_LibraryDropdownContainer(qreal width, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(0);
    setFixedWidth(int(width));
    // The layout is still empty, so this gives just the margins, 4 + 4 = 8; the rows added later
    // bring a LayoutRequest that sets the real height.
    fitContentHeight();
    if (parent)
        m_shadow = new PanelShadow(this, {cornerRadius, rgb255(0, 0, 0, 0.25), 24, QPointF(0, 14)}, parent);
}

Mac_LibraryDropdownContainer::~Mac_LibraryDropdownContainer()
{
    // The shadow belongs to the parent, so it would outlive the panel if it were not deleted here.
    // If the parent has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_shadow.data();
}

void Mac_LibraryDropdownContainer::fitContentHeight()
{
    const QLayout *content = layout();
    setFixedHeight(content->hasHeightForWidth() ? content->heightForWidth(int(m_width)) : content->sizeHint().height());
}

bool Mac_LibraryDropdownContainer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Rows came or went: the panel takes the content's new height.
        fitContentHeight();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        if (m_shadow)
            m_shadow->follow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_shadow) {
            // Brought into place before it is shown, so it does not appear where the panel used to
            // be.
            m_shadow->follow();
            m_shadow->setVisible(event->type() == QEvent::Show);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Mac_LibraryDropdownContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Appearance::of(this);
    FloatingPanelSurface::paint(painter, QRectF(rect()), cornerRadius,
                                withOpacity(Palette::windowBackground().resolve(scheme), 0.96), scheme);
}

} // namespace quillbox
