#pragma once

#include "Quillbox/library/model/LibraryEntryList.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"

#include <QList>

namespace quillbox {

// The entries that pass the filter, as positions into the list of the scope they come from, so
// that filtering copies no entry.
struct LibraryVisibleEntries {
    LibraryEntryList source;
    QList<qsizetype> positions;

    LibraryVisibleEntries() = default;
    LibraryVisibleEntries(LibraryEntryList source, QList<qsizetype> positions)
        : source(std::move(source))
        , positions(std::move(positions))
    {
    }
    // Every entry of the list, in its order.
    LibraryVisibleEntries(const QList<Mac_LibraryEntry> &entries)
        : source(entries)
    {
        positions.reserve(source.size());
        for (qsizetype position = 0; position < source.size(); ++position)
            positions.append(position);
    }

    qsizetype size() const { return positions.size(); }
    bool isEmpty() const { return positions.isEmpty(); }
    const Mac_LibraryEntry &at(qsizetype row) const { return source.at(positions.at(row)); }
    QList<Mac_LibraryEntry> entries() const
    {
        QList<Mac_LibraryEntry> entries;
        entries.reserve(positions.size());
        for (const qsizetype position : positions)
            entries.append(source.at(position));
        return entries;
    }
    // The same positions into the very same list (not merely an equal one).
    bool isSameAs(const LibraryVisibleEntries &other) const
    {
        return source.isSharedWith(other.source) && positions == other.positions;
    }
};

} // namespace quillbox
