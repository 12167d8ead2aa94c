#pragma once

#include "Quillbox/library/LibraryEntryKeys.h"
#include "Quillbox/library/Mac_LibraryEntry.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quillbox {

// What one rebuild of the library derives from its two fetches, kept until the store changes.
struct LibraryData {
    // History and library merged, one entry per translation key, newest first.
    QList<Mac_LibraryEntry> allEntries;
    // One entry per saved word, in the order of the saved words.
    QList<Mac_LibraryEntry> savedEntries;
    // For every facet (composed), how many of allEntries carry it.
    QHash<QString, int> tagCounts;
    // Every user tag of allEntries once, in code-point order of the composed text.
    QList<QString> tagNames;
    // What the filter reads of each entry, at the same positions as allEntries and savedEntries.
    QList<LibraryEntryKeys> allKeys;
    QList<LibraryEntryKeys> savedKeys;
    // Which made entry (LibraryEntryMemo) sits at each position, and how many of allEntries carry
    // each user tag: what the next update keeps or moves along.
    QList<quint64> allSerials;
    QList<quint64> savedSerials;
    QHash<QString, int> tagNameCounts;
};

} // namespace quillbox
