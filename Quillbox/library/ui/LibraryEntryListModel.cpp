/*
 * Holds the listed entries with the selected id and hovered row, and tells views what to repaint.
 * The selection is kept by id and its row is looked up again whenever entries or id change, while
 * the hover is a bare position.
 */
#include "Quillbox/library/ui/LibraryEntryListModel.h"

namespace quillbox {

LibraryEntryListModel::LibraryEntryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void LibraryEntryListModel::setEntries(LibraryVisibleEntries entries, std::optional<QString> selectedEntryId)
{
    if (entries.isSameAs(m_entries)) {
        if (selectedEntryId == m_selectedEntryId)
            return;
        m_selectedEntryId = std::move(selectedEntryId);
        // The row is found before the signal goes out, since listeners read selectedRow() from
        // their slots.
        findSelectedRow();
        if (!m_entries.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
        return;
    }
    beginResetModel();
    m_entries = std::move(entries);
    m_selectedEntryId = std::move(selectedEntryId);
    findSelectedRow();
    // A hovered row 7 is dropped when only 5 entries remain; row 3 stays, whichever entry is there
    // now.
    if (m_hoveredRow && *m_hoveredRow >= m_entries.size())
        m_hoveredRow.reset();
    endResetModel();
}

void LibraryEntryListModel::findSelectedRow()
{
    m_selectedRow.reset();
    if (!m_selectedEntryId)
        return;
    const LibraryEntryId id(*m_selectedEntryId);
    // The first match wins; an id that is not listed leaves the row empty.
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).id == id) {
            m_selectedRow = int(row);
            return;
        }
    }
}

void LibraryEntryListModel::setHoveredRow(std::optional<int> row)
{
    if (row == m_hoveredRow)
        return;
    const std::optional<int> previous = m_hoveredRow;
    m_hoveredRow = row;
    // Both rows need painting: the old one loses its highlight, the new one gains it.
    updateRow(previous);
    updateRow(row);
}

void LibraryEntryListModel::updateRow(std::optional<int> row)
{
    if (row && *row < m_entries.size())
        Q_EMIT dataChanged(index(*row), index(*row));
}

int LibraryEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LibraryEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Mac_LibraryEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.sourceWord;
    case Qt::AccessibleTextRole:
        return entry.sourceWord + QStringLiteral(", ") + entry.targetWord;
    case Qt::ToolTipRole:
        return {};
    default:
        return {};
    }
}

} // namespace quillbox
