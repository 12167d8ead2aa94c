#pragma once

#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QList>

#include <optional>
#include <vector>

namespace quillbox {

class StoreContext;

// The two fetches every rebuild of the library starts from: every recent word and every saved
// word of the store, each newest first by createdAt.
struct LibraryRecords {
    QList<RecentWord> recentWords;
    QList<Word> savedWords;

    // A failed fetch is logged and reported and reads as an empty list.
    static LibraryRecords fetch(const StoreContext &context);
    // Brings both lists up to date with one committed write, as a fetch after it would read them;
    // false when only a fetch can, since a row was inserted, moved in the order or is not listed.
    bool apply(const std::vector<PersistentStore::Change> &changes);

    std::optional<RecentWord> recentWord(ObjectId objectId) const;
    std::optional<Word> savedWord(ObjectId objectId) const;
};

} // namespace quillbox
