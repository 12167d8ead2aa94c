#pragma once

#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QList>

#include <optional>

namespace quillbox {

class StoreContext;

// The two fetches every rebuild of the library starts from: every recent word and every saved
// word of the store, each newest first by createdAt.
struct LibraryRecords {
    QList<RecentWord> recentWords;
    QList<Word> savedWords;

    // A failed fetch is logged and reported and reads as an empty list.
    static LibraryRecords fetch(const StoreContext &context);

    std::optional<RecentWord> recentWord(ObjectId objectId) const;
    std::optional<Word> savedWord(ObjectId objectId) const;
};

} // namespace quillbox
