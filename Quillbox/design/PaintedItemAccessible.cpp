/*
 * Describes one self-painted item to assistive tools by its owner and position. The owner is held
 * in a QPointer, which turns null when the widget is deleted, so a late query gets null or an
 * empty rectangle.
 */
#include "Quillbox/design/PaintedItemAccessible.h"

namespace quillbox {

PaintedItemAccessible::PaintedItemAccessible(QWidget *owner, int index)
    : m_owner(owner)
    , m_index(index)
{
}

bool PaintedItemAccessible::isValid() const
{
    return m_owner && exists();
}

QWindow *PaintedItemAccessible::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PaintedItemAccessible::parent() const
{
    return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
}

QRect PaintedItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = localRect();
    return QRect(m_owner->mapToGlobal(local.topLeft()), local.size());
}

} // namespace quillbox
