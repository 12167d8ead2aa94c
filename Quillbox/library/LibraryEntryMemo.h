#pragma once

#include "Quillbox/library/LibraryEntryList.h"
#include "Quillbox/library/LibraryListedEntry.h"
#include "Quillbox/library/LibrarySharedValues.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QHash>
#include <QString>
#include <QUuid>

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
    Made fromSaved(const Word &word);
    // Forgets every record not asked for since the last call.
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
    // What a saved word's entry was made of, beyond what the entry shows itself. Kept for every
    // saved word, so it holds no more than tells a change apart.
    struct FromSaved {
        // The stored analysis and alternatives, kept only when the entry decodes them.
        struct Details {
            std::optional<QString> wordAnalysisJSON;
            std::optional<QString> alternativesJSON;
        };
        QUuid id;
        std::optional<QString> userTagsJSON;
        std::unique_ptr<const Details> details;
        Made made;
        quint64 use = 0;
        // Whether the word had its own key and date: without them the entry made its own.
        bool hadPkey = false;
        bool hadCreatedAt = false;

        static FromSaved of(const Word &word, Made made, quint64 use, LibraryEntryMemo::Details details);
        // Whether the word reads as it did: a word that made no entry is made again.
        bool makesTheSameEntry(const Word &word) const;
    };

    FromRecent &slot(const RecentWord &recentWord);
    Made made(std::optional<Mac_LibraryEntry> entry);
    Details m_details;
    // The composed display name of each language code met, looked up in the language table once.
    QHash<QString, QString> m_languageFacets;
    // Every tag and facet text and every list of them met, kept once: the entries of a large
    // library share a few hundred tags, and each holds the one copy of its texts instead of its own.
    LibrarySharedValues<QString> m_texts;
    LibrarySharedValues<QList<QString>> m_lists;
    // Node-based, so that a slot stays where it is while others are added.
    std::unordered_map<ObjectId, FromRecent> m_recent;
    std::unordered_map<ObjectId, FromSaved> m_saved;
    // The slot the last lookup checked, which a second lookup of the same record takes as it is.
    FromRecent *m_checkedRecent = nullptr;
    quint64 m_use = 1;
};

} // namespace quillbox
