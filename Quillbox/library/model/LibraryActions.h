#pragma once

#include "Quillbox/core/Logger.h"
#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/LibraryRecords.h"
#include "Quillbox/library/model/LibraryVisibleEntries.h"
#include "Quillbox/library/model/Mac_LibraryEntry.h"
#include "Quillbox/library/model/Mac_LibrarySidebarTarget.h"

#include <functional>
#include <optional>

namespace quillbox {

class Mac_LibraryViewModel;
class StoreContext;
class WordController;

// The operations by which the library window changes the user's data. Each reads the store
// afresh, writes only through the records' own save and delete operations (which mirror the
// change to the cloud in the background) and then keeps the view model's selection valid.
// GUI thread only.
class LibraryActions
{
public:
    // The library data the selection is kept on, and the same with every row, by which an action
    // names the records it reads from the store; by default both are a fresh fetch and rebuild.
    // A window that keeps the data of the last change passes its own, so an action rebuilds no
    // more than it does.
    struct Sources {
        std::function<LibraryData()> data;
        std::function<LibraryData()> everyRow;
    };

    LibraryActions(StoreContext &context, WordController &wordController, Mac_LibraryViewModel &viewModel,
                   Sources sources = {});
    LibraryActions(const LibraryActions &) = delete;
    LibraryActions &operator=(const LibraryActions &) = delete;

    LibraryData libraryData() const;
    LibraryData everyRowData() const;
    LibraryVisibleEntries visibleEntries() const;
    std::optional<Mac_LibraryEntry> selectedEntry() const;
    // Moves the selection to the first visible entry when the selected one is not visible.
    void reconcileSelection();

    // Deletes the translation the entry shows: every recent word and every saved word of its key.
    void deleteEntry(const Mac_LibraryEntry &entry);
    // All: every recent and saved word; saved: every saved word; a tag: every saved word whose
    // own tags or language names hold the text exactly.
    void deleteSidebarTarget(const Mac_LibrarySidebarTarget &target);
    // Removes the saved word (the entry's own when none is given), keeping its tags on the recent word.
    void unsaveEntry(const Mac_LibraryEntry &entry, const std::optional<ObjectId> &savedWordId = std::nullopt);
    // Stores the translation as a new saved word without analysis, alternatives or tags, unless
    // the store holds a saved word of its key already: a second press on an entry shown before
    // the first press was drawn saves nothing more.
    void saveEntry(const Mac_LibraryEntry &entry);
    // Adds the trimmed add-tag query to the selected entry and empties the query.
    void addTagFromQuery();
    // Appends the tag to each record's own list unless the entry has it in any case or accents.
    void addTag(const QString &tag, const Mac_LibraryEntry &entry);
    // Drops every spelling equal in case and accents from each record's own list.
    void removeTag(const QString &tag, const Mac_LibraryEntry &entry);

    // The two confirmation dialogs.
    void confirmEntryDelete();
    void confirmSidebarTargetDelete();
    void cancelSidebarTargetDelete();

private:
    enum class TagEdit { add, remove };
    struct TagChange {
        TagEdit edit;
        QString tag;
    };
    struct EntryRecords {
        std::optional<Word> word;
        std::optional<RecentWord> recentWord;
    };
    // The saved word of the id and the entry's recent word, read from the store by their object ids.
    EntryRecords recordsOf(const Mac_LibraryEntry &entry, const std::optional<ObjectId> &savedWordId) const;
    // One record's list after the change; none when nothing is to be written, which includes a
    // stored text that does not read as a list (it is logged and left as it is).
    std::optional<QList<QString>> changedTags(const std::optional<QString> &userTagsJSON, const TagChange &change,
                                              const QString &recordKind) const;
    // Writes the change into each record of the entry; true when a record was saved.
    bool changeTags(const Mac_LibraryEntry &entry, const TagChange &change);

    Logger m_logger{QStringLiteral("Library")};
    StoreContext &m_context;
    WordController &m_wordController;
    Mac_LibraryViewModel &m_viewModel;
    Sources m_sources;
};

} // namespace quillbox
