#pragma once

#include "Quillbox/library/model/LibraryVisibleEntries.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace quillbox {

// The visible entries of one render of the list column, with which one is selected and which row
// the pointer rests on; the delegate paints each row from them as it scrolls into view.
class LibraryEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryEntryListModel)

public:
    explicit LibraryEntryListModel(QObject *parent = nullptr);

    // Resets the list only when other entries are listed; another selection repaints the rows.
    void setEntries(LibraryVisibleEntries entries, std::optional<QString> selectedEntryId);
    const Mac_LibraryEntry &entry(int row) const { return m_entries.at(row); }
    const LibraryVisibleEntries &entries() const { return m_entries; }
    const std::optional<QString> &selectedEntryId() const { return m_selectedEntryId; }
    // Where the selected entry is listed; none when it is not.
    std::optional<int> selectedRow() const { return m_selectedRow; }
    std::optional<int> hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(std::optional<int> row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void updateRow(std::optional<int> row);
    void findSelectedRow();

    LibraryVisibleEntries m_entries;
    std::optional<QString> m_selectedEntryId;
    std::optional<int> m_selectedRow;
    std::optional<int> m_hoveredRow;
};

} // namespace quillbox
