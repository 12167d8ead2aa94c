#pragma once

#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QList>
#include <QSet>

#include <optional>
#include <vector>

namespace quillbox {

class StoreContext;

// The two fetches every rebuild of the library starts from: every recent word and every saved
// word of the store, each newest first by createdAt.
struct LibraryRecords {
    QList<RecentWord> recentWords;
    QList<Word> savedWords;

    // A failed fetch is logged and reported and reads as an empty list. With a limit, only the
    // newest rows of each, up to that many.
    static LibraryRecords fetch(const StoreContext &context, std::optional<int> limit = std::nullopt);
    // The rows of the object ids alone, as the store holds them now, each list newest first; a row
    // gone meanwhile is not among them. A failed fetch is logged and reported and reads as no rows.
    static LibraryRecords fetchObjects(const StoreContext &context, const QList<ObjectId> &recentWordIds,
                                       const QList<ObjectId> &savedWordIds);
    // Whether lists fetched with the limit hold every row: neither reached it.
    bool holdsEveryRowWithin(int limit) const;
    // Holds each row the write rewrote as it is now, in place of any version of it held before;
    // false when the write inserted or deleted a row of either entity, which only a fetch follows.
    bool holdRewrites(const std::vector<PersistentStore::Change> &changes);
    // The object ids of both lists.
    QSet<ObjectId> objectIds() const;

    std::optional<RecentWord> recentWord(ObjectId objectId) const;
    std::optional<Word> savedWord(ObjectId objectId) const;
    // The same in place, valid while the lists are not changed; null when not listed.
    const RecentWord *findRecentWord(ObjectId objectId) const;
    const Word *findSavedWord(ObjectId objectId) const;
};

} // namespace quillbox
