#pragma once

#include "Quillbox/library/model/LibraryEntryList.h"
#include "Quillbox/library/model/LibraryListedEntry.h"
#include "Quillbox/library/model/LibrarySharedValues.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

namespace quillbox {

// The entries one rebuild of the library made, kept for the next one: a record that reads as it
// did (and, for a recent word, joins the same saved word as it did) gives the entry it gave then,
// so a rebuild after a change decodes only the records the change touched. One per window.
class LibraryEntryMemo
{
public:
    using Made = LibraryEntryList::Listed;
    // Whether the entries carry the saved word's analysis and alternatives decoded, or leave them
    // to LibraryDataAssembly::withDetails for the entry that shows them.
    using Details = Mac_LibraryEntry::Details;

    explicit LibraryEntryMemo(Details details = Details::decoded);

    // The recent word's translation key, composed.
    const QString &recentKey(const RecentWord &recentWord);
    // The entry of the recent word joined to the saved word; none when the records make none.
    // The same entry as the last rebuild's when the records read as they did then.
    Made fromRecent(const RecentWord &recentWord, const Word *savedWord);
    // The entry of the saved word, given the entry this memo made of it at the last rebuild, if
    // any: that same entry when the word reads as it did then.
    Made fromSaved(const Word &word, const Made &before);
    // The recent word as its entry was last made, and the saved word that entry joined; null when
    // this memo made none.
    const RecentWord *madeRecentWord(ObjectId objectId) const;
    const Word *joinedSavedWord(ObjectId recentWordId) const;
    // Whether the rewritten record keeps where and how the library lists it: the same texts,
    // codes, key, id and date as when its entry was made. False for a record this memo made no
    // entry of, which only a full update places.
    bool keepsItsPlace(const RecentWord &rewritten) const;
    static bool keepsItsPlace(const Word &rewritten, const LibraryListedEntry &before);
    // Forgets every recent word not asked for since the last call.
    void forgetUnused();
    // Ends an update that asked for the entries of a few records only: forgets nothing.
    void keepAll();

private:
    struct FromRecent {
        RecentWord recentWord;
        QString key;
        bool isBuilt = false;
        // The saved word the entry was joined to, if any: most recent words join none.
        std::unique_ptr<const Word> savedWord;
        Made made;
        quint64 use = 0;
    };
    FromRecent &slot(const RecentWord &recentWord);
    Made made(std::optional<Mac_LibraryEntry> entry, LibraryListedEntry::SavedWordTrace savedWord = {});
    // Whether the word makes the entry made before of it: a word that made no entry is made again.
    bool makesTheSameEntry(const Word &word, const LibraryListedEntry &before) const;
    Details m_details;
    // The composed display name of each language code met, looked up in the language table once.
    QHash<QString, QString> m_languageFacets;
    // Every tag and facet text and every list of them met, kept once: the entries of a large
    // library share a few hundred tags, and each holds the one copy of its texts instead of its own.
    LibrarySharedValues<QString> m_texts;
    LibrarySharedValues<QList<QString>> m_lists;
    // Node-based, so that a slot stays where it is while others are added. A saved word's entry
    // holds what tells a change of the word apart itself, so the memo keeps no slot for it.
    std::unordered_map<ObjectId, FromRecent> m_recent;
    // The slot the last lookup checked, which a second lookup of the same record takes as it is.
    FromRecent *m_checkedRecent = nullptr;
    quint64 m_use = 1;
};

} // namespace quillbox
