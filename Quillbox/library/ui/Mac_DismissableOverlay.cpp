#include "Quillbox/library/ui/Mac_DismissableOverlay.h"

#include <QMouseEvent>

namespace quillbox {

Mac_DismissableOverlay::Mac_DismissableOverlay(std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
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
    // The owner usually deletes the overlay from the callback: run a copy and touch nothing after.
    const auto dismiss = m_onDismiss;
    if (dismiss)
        dismiss();
}

} // namespace quillbox
