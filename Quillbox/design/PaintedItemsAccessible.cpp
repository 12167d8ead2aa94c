/*
 * Presents the items of a self-painted widget as accessible children. Subclasses supply the count,
 * rectangles and item objects; child() registers each item's interface once and keeps its id, and
 * the destructor deletes them.
 */
#include "Quillbox/design/PaintedItemsAccessible.h"

#include "Quillbox/design/PaintedItemAccessible.h"

namespace quillbox {

PaintedItemsAccessible::PaintedItemsAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

PaintedItemsAccessible::~PaintedItemsAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

int PaintedItemsAccessible::childCount() const
{
    return itemCount();
}

QAccessibleInterface *PaintedItemsAccessible::child(int index) const
{
    // The count is checked before the cache, so a position left over from a longer list yields
    // null.
    if (index < 0 || index >= itemCount())
        return nullptr;
    auto found = m_items.constFind(index);
    if (found == m_items.constEnd())
        found = m_items.insert(index, QAccessible::registerAccessibleInterface(makeItem(index)));
    return QAccessible::accessibleInterface(*found);
}

int PaintedItemsAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const PaintedItemAccessible *>(child);
    // An item of another widget, or one that no longer exists, gives -1.
    return item && item->parent() == this && item->isValid() ? item->index() : -1;
}

QAccessibleInterface *PaintedItemsAccessible::focusChild() const
{
    // With no current item, keyboardItem() is -1, which child() turns into null.
    return widget()->hasFocus() ? child(keyboardItem()) : nullptr;
}

QAccessibleInterface *PaintedItemsAccessible::childAt(int x, int y) const
{
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (int index = itemCount() - 1; index >= 0; --index) {
        if (itemRect(index).contains(local))
            return child(index);
    }
    return nullptr;
}

} // namespace quillbox
