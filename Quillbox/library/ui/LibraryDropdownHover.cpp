/*
 * Turns the enter and leave signals of the watched rows into one highlighted row and a copy of its
 * key.
 */
#include "Quillbox/library/ui/LibraryDropdownHover.h"

#include "Quillbox/library/ui/Mac_LibraryDropdownRow.h"

namespace quillbox {

LibraryDropdownHover::LibraryDropdownHover(QObject *parent)
    : QObject(parent)
{
}

void LibraryDropdownHover::watch(Mac_LibraryDropdownRow *row)
{
    m_rows.append(row);
    connect(row, &Mac_LibraryDropdownRow::pointerEntered, this, [this, row] { setHovered(row); });
    connect(row, &Mac_LibraryDropdownRow::pointerLeft, this, [this] { setHovered(nullptr); });
}

void LibraryDropdownHover::clear()
{
    // The connections go before the list is emptied, so a forgotten row that still signals cannot
    // set a hovered key again.
    for (Mac_LibraryDropdownRow *row : std::as_const(m_rows))
        disconnect(row, nullptr, this, nullptr);
    m_rows.clear();
    m_hoveredRow.reset();
}

void LibraryDropdownHover::setHovered(Mac_LibraryDropdownRow *hovered)
{
    m_hoveredRow = hovered ? std::optional<QString>(hovered->key()) : std::nullopt;
    for (Mac_LibraryDropdownRow *row : std::as_const(m_rows))
        row->setHighlighted(row == hovered);
}

} // namespace quillbox
