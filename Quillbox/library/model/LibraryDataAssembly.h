#pragma once

#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/LibraryEntryMemo.h"
#include "Quillbox/library/model/LibraryFilter.h"
#include "Quillbox/library/model/LibraryRecords.h"
#include "Quillbox/library/model/LibraryVisibleEntries.h"
#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillbox {

// The library's entries, counts, names, visible entries, selection and texts, each a pure
// function of the two fetches and the view-model state it is given.
class LibraryDataAssembly
{
    Q_DECLARE_TR_FUNCTIONS(LibraryDataAssembly)

public:
    static LibraryData makeLibraryData(const LibraryRecords &records);
    // The same, taking from the memo every entry whose records did not change since it was made.
    static LibraryData makeLibraryData(const LibraryRecords &records, LibraryEntryMemo &memo);
    // Brings data that this memo made up to date with the records, copying only the entries that
    // changed or moved.
    static void updateLibraryData(LibraryData &data, const LibraryRecords &records, LibraryEntryMemo &memo);
    // The same after a write that rewrote records in place: only the entries of those records are
    // made again, of the records given, which need hold no more than the rewritten ones (any other
    // record of an entry is the one the memo made it of). False, changing nothing, when a
    // rewritten record would not keep where and how the library lists it or an entry of theirs
    // would not be made again; a full update is then due.
    static bool updateEntriesOf(LibraryData &data, const LibraryRecords &records, LibraryEntryMemo &memo,
                                const QSet<ObjectId> &rewritten);
    // The entry with the analysis and alternatives of its saved word among the records decoded.
    static Mac_LibraryEntry withDetails(Mac_LibraryEntry entry, const LibraryRecords &records);
    // Stable, newest first: an entry moves ahead only when its date is strictly later.
    static void sortEntries(QList<Mac_LibraryEntry> &entries);
    // Every saved word that makes an entry, in the order given, not re-sorted.
    static QList<Mac_LibraryEntry> savedEntries(const QList<Word> &savedWords);

    // The facets of the tag counts in code-point order of their composed text (upper case first),
    // as the sidebar and both tag dropdowns list them.
    static QList<QString> sortedFacets(const QHash<QString, int> &tagCounts);
    static void sortInStringOrder(QList<QString> &texts);

    static LibraryVisibleEntries visibleEntries(const LibraryData &data, const LibraryFilter &filter);
    static QList<Mac_LibraryEntry> filteredEntries(const LibraryData &data, const LibraryFilter &filter);
    // The visible entry of the id, else the first visible entry, else none.
    static std::optional<Mac_LibraryEntry> selectedEntry(const LibraryVisibleEntries &visible,
                                                         const std::optional<QString> &selectedEntryId);
    // The id kept when a visible entry has it, else the first visible entry's, else none.
    static std::optional<QString> reconciledSelection(const LibraryVisibleEntries &visible,
                                                      const std::optional<QString> &selectedEntryId);

    static QString tagFilterLabel(const QSet<QString> &selectedTags);
    static QString deleteDialogTitle(const std::optional<Mac_LibrarySidebarTarget> &pending);
    // Says what a confirmed deletion takes away; for a tag that includes the words in a language
    // of that name, since a language name is a facet like a tag.
    static QString deleteDialogMessage(const std::optional<Mac_LibrarySidebarTarget> &pending);
};

} // namespace quillbox
