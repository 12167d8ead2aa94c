#pragma once

#include "Quillbox/library/model/LibraryCounts.h"
#include "Quillbox/library/model/LibraryEntryList.h"
#include "Quillbox/platform/persistence/Record.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace quillbox {

// What one rebuild of the library derives from its two fetches, kept until the store changes.
struct LibraryData {
    // History and library merged, one entry per translation key, newest first.
    LibraryEntryList allEntries;
    // One entry per saved word, in the order of the saved words.
    LibraryEntryList savedEntries;
    // For every facet (composed), how many of allEntries carry it.
    QHash<QString, int> tagCounts;
    // Every user tag of allEntries once, in code-point order of the composed text.
    QList<QString> tagNames;
    // How many of allEntries carry each user tag: what the next update moves along.
    QHash<QString, int> tagNameCounts;
    // A record named by its object id, with the composed key it is listed under.
    struct RecordKey {
        ObjectId objectId = 0;
        QString key;
        // For a saved word, whether the key is its own pkey (else the key of its texts).
        bool hasPkey = false;
    };
    // Every recent word, those that make no entry of their own included, in the order of the
    // recent words: what an action finds the recent words of a key by.
    QList<RecordKey> recentWordKeys;
    // Every saved word that makes no entry (it lacks a text, a code or its id), which the saved
    // entries do not name.
    QList<RecordKey> unlistedSavedWordKeys;
    // Made of the newest rows alone while the rest is still being read: the lists hold the first
    // entries only, and their counts are not the library's.
    bool isPartial = false;
    // While partial, the store's counts of the whole library once they are known; the tag counts
    // and names above are then theirs.
    std::shared_ptr<const LibraryCounts> wholeCounts;
};

} // namespace quillbox
