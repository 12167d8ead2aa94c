#pragma once

#include "Quillbox/library/Mac_LibraryEntry.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quillbox {

// What one rebuild of the library derives from its two fetches; nothing of it is kept.
struct LibraryData {
    // History and library merged, one entry per translation key, newest first.
    QList<Mac_LibraryEntry> allEntries;
    // One entry per saved word, in the order of the saved words.
    QList<Mac_LibraryEntry> savedEntries;
    // For every facet (composed), how many of allEntries carry it.
    QHash<QString, int> tagCounts;
    // Every user tag of allEntries once, in code-point order of the composed text.
    QList<QString> tagNames;
};

} // namespace quillbox
