#pragma once

#include "Quillbox/library/LibraryEntryKeys.h"
#include "Quillbox/library/Mac_LibraryEntry.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/Word.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

namespace quillbox {

// The entries one rebuild of the library made, kept for the next one: a record that reads as it
// did (and, for a recent word, joins the same saved word as it did) gives the entry it gave then,
// so a rebuild after a change decodes only the records the change touched. One per window.
class LibraryEntryMemo
{
public:
    struct Made {
        Mac_LibraryEntry entry;
        LibraryEntryKeys keys;
        // Different for every entry this memo made.
        quint64 serial = 0;
    };

    // The recent word's translation key, composed.
    const QString &recentKey(const RecentWord &recentWord);
    // The entry of the recent word joined to the saved word; none when the records make none.
    // What these return stays valid until forgetUnused().
    const Made *fromRecent(const RecentWord &recentWord, const Word *savedWord);
    const Made *fromSaved(const Word &word);
    // Forgets every record not asked for since the last call.
    void forgetUnused();

private:
    struct FromRecent {
        RecentWord recentWord;
        QString key;
        bool isBuilt = false;
        std::optional<Word> savedWord;
        std::optional<Made> made;
        quint64 use = 0;
    };
    struct FromSaved {
        Word word;
        std::optional<Made> made;
        quint64 use = 0;
    };

    FromRecent &slot(const RecentWord &recentWord);
    std::optional<Made> made(std::optional<Mac_LibraryEntry> entry);

    // The composed display name of each language code met, looked up in the language table once.
    QHash<QString, QString> m_languageFacets;
    // Node-based, so that what a lookup returned stays where it is while others are added.
    std::unordered_map<ObjectId, FromRecent> m_recent;
    std::unordered_map<ObjectId, FromSaved> m_saved;
    // The slot the last lookup checked, which a second lookup of the same record takes as it is.
    FromRecent *m_checkedRecent = nullptr;
    quint64 m_use = 1;
    quint64 m_lastSerial = 0;
};

} // namespace quillbox
