#include "Quillbox/library/ui/Mac_DismissableOverlay.h"

#include <QMouseEvent>

namespace quillbox {

Mac_DismissableOverlay::Mac_DismissableOverlay(QWidget *parent)
    : QWidget(parent)
{
    // Draws nothing, yet takes every press in its area that the content does not.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void Mac_DismissableOverlay::setContent(QWidget *content)
{
    m_content = content;
    if (content->parentWidget() != this)
        content->setParent(this);
    content->move(0, 0);
    content->show();
}

void Mac_DismissableOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The owner may delete the overlay from its slot: nothing of it is touched after.
    Q_EMIT dismissed();
}

} // namespace quillbox
