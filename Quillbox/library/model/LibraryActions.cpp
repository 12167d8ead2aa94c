/*
 * Carries out the deletes, saves, unsaves and tag edits of library entries. An action names
 * records by object id, taken from the entry or from the assembled library data, reads those rows
 * from the store again and hands them to the record controllers, so the entry's own copies are not
 * what gets written back. Keys are matched in canonical form, because a translation can be held by
 * several recent and saved words at once. Deletes and tag edits finish by reconciling the
 * selection, which has to come after the writes.
 */
#include "Quillbox/library/model/LibraryActions.h"

#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/LibraryTags.h"
#include "Quillbox/library/model/Mac_LibraryViewModel.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/RecentWordController.h"
#include "Quillbox/store/WordController.h"

#include <algorithm>

namespace quillbox {

namespace {

// The object ids of every saved word of the data: those of the saved entries and the unlisted ones.
QList<ObjectId> savedWordIds(const LibraryData &data)
{
    QList<ObjectId> objectIds;
    objectIds.reserve(data.savedEntries.size() + data.unlistedSavedWordKeys.size());
    // Relies on each entry of savedEntries carrying a savedWordId.
    for (const Mac_LibraryEntry &entry : data.savedEntries)
        objectIds.append(*entry.savedWordId);
    for (const LibraryData::RecordKey &unlisted : data.unlistedSavedWordKeys)
        objectIds.append(unlisted.objectId);
    return objectIds;
}

void saveWord(StoreContext &context, const Word &word)
{
    context.update(word);
    WordController::saveAndSendToCloud(context, word);
}

} // namespace

LibraryActions::LibraryActions(StoreContext &context, WordController &wordController, Mac_LibraryViewModel &viewModel,
                               Sources sources)
    : m_context(context)
    , m_wordController(wordController)
    , m_viewModel(viewModel)
    , m_sources(std::move(sources))
{
}

LibraryData LibraryActions::libraryData() const
{
    return m_sources.data ? m_sources.data() : LibraryDataAssembly::makeLibraryData(LibraryRecords::fetch(m_context));
}

// With just a data source given, this returns whatever that source returns, so a source that holds
// part of the rows needs an everyRow beside it.
LibraryData LibraryActions::everyRowData() const
{
    return m_sources.everyRow ? m_sources.everyRow() : libraryData();
}

// Nothing is kept between calls: the data is asked for again and the view model's current filter
// applied each time, so a call made after a write or a filter change works on the new state.
LibraryVisibleEntries LibraryActions::visibleEntries() const
{
    return LibraryDataAssembly::visibleEntries(libraryData(), m_viewModel.filter());
}

std::optional<Mac_LibraryEntry> LibraryActions::selectedEntry() const
{
    return LibraryDataAssembly::selectedEntry(visibleEntries(), m_viewModel.selectedEntryId());
}

void LibraryActions::reconcileSelection()
{
    m_viewModel.setSelectedEntryId(
        LibraryDataAssembly::reconciledSelection(visibleEntries(), m_viewModel.selectedEntryId()));
}

void LibraryActions::deleteEntry(const Mac_LibraryEntry &entry)
{
    // Every record of the key goes: a recent or saved word left behind would bring the
    // translation back at the next rebuild.
    const LibraryData data = everyRowData();
    // The keys of RecordKey are compared as they stand and so have to be canonical already, while
    // an entry's pkey is brought into that form here and in the loop over the saved entries.
    const QString key = canonicalForm(entry.pkey);
    QList<ObjectId> recentWordIds;
    // The entry's own ids are taken without a key check, so its records are asked for even when
    // the current data does not list them under this key.
    if (entry.recentWordId)
        recentWordIds.append(*entry.recentWordId);
    for (const LibraryData::RecordKey &recentWord : data.recentWordKeys) {
        if (recentWord.key == key)
            recentWordIds.append(recentWord.objectId);
    }
    QList<ObjectId> savedWordIds;
    if (entry.savedWordId)
        savedWordIds.append(*entry.savedWordId);
    for (const Mac_LibraryEntry &saved : data.savedEntries) {
        if (canonicalForm(saved.pkey) == key)
            savedWordIds.append(*saved.savedWordId);
    }
    // Saved words without an entry in the list can hold the key too, and the loop above does not
    // see them.
    for (const LibraryData::RecordKey &unlisted : data.unlistedSavedWordKeys) {
        if (unlisted.key == key)
            savedWordIds.append(unlisted.objectId);
    }
    // All ids are gathered and their rows read before the first delete, so no delete can change
    // what the later ones work on.
    const LibraryRecords current = LibraryRecords::fetchObjects(m_context, recentWordIds, savedWordIds);
    for (const RecentWord &recentWord : current.recentWords)
        RecentWordController::deleteRecentWord(recentWord, m_context);
    for (const Word &word : current.savedWords)
        WordController::remove(m_context, word);
    // The selection is emptied first so that reconciling starts from none instead of the deleted
    // entry's id. Clearing the pending delete here is what closes the request for
    // confirmEntryDelete, which does not clear it itself.
    m_viewModel.setSelectedEntryId(std::nullopt);
    m_viewModel.setEntryPendingDelete(std::nullopt);
    reconcileSelection();
}

void LibraryActions::deleteSidebarTarget(const Mac_LibrarySidebarTarget &target)
{
    const LibraryData data = everyRowData();
    QList<ObjectId> recentWordIds;
    QList<ObjectId> savedWords;
    // The cases only collect ids; the reading and deleting below is shared by all three.
    switch (target.kind()) {
    case Mac_LibrarySidebarTarget::Kind::all:
        for (const LibraryData::RecordKey &recentWord : data.recentWordKeys)
            recentWordIds.append(recentWord.objectId);
        savedWords = savedWordIds(data);
        break;
    case Mac_LibrarySidebarTarget::Kind::saved:
        savedWords = savedWordIds(data);
        break;
    case Mac_LibrarySidebarTarget::Kind::tag: {
        // A saved entry's facets are its language names and the word's own tags; recent words stay.
        const QSet<QString> facet{canonicalForm(target.tagText())};
        // Keys and entries are parallel: keysAt(i) describes at(i), so both must be read with the
        // same index. The facet was made canonical above because the lookup is for the exact text.
        for (qsizetype i = 0; i < data.savedEntries.size(); ++i) {
            if (data.savedEntries.keysAt(i).hasAnyFacetOf(facet))
                savedWords.append(*data.savedEntries.at(i).savedWordId);
        }
        break;
    }
    }
    // For the saved and tag targets recentWordIds is still empty here, so the first loop deletes
    // nothing and the history stays.
    const LibraryRecords snapshot = LibraryRecords::fetchObjects(m_context, recentWordIds, savedWords);
    for (const RecentWord &recentWord : snapshot.recentWords)
        RecentWordController::deleteRecentWord(recentWord, m_context);
    for (const Word &word : snapshot.savedWords)
        WordController::remove(m_context, word);
    m_viewModel.setSelectedEntryId(std::nullopt);
    reconcileSelection();
}

LibraryActions::EntryRecords LibraryActions::recordsOf(const Mac_LibraryEntry &entry,
                                                       const std::optional<ObjectId> &savedWordId) const
{
    // A window showing its first page reads every row first, so that the selection is kept on the
    // whole library after the write, and no read is started on its worker to be abandoned.
    everyRowData();
    // An absent id asks for nothing and comes back as an empty optional, so callers have to check
    // each record on its own. The saved word is the one named by the argument, which can differ
    // from the entry's own.
    const LibraryRecords current = LibraryRecords::fetchObjects(
        m_context, entry.recentWordId ? QList<ObjectId>{*entry.recentWordId} : QList<ObjectId>(),
        savedWordId ? QList<ObjectId>{*savedWordId} : QList<ObjectId>());
    return {savedWordId ? current.savedWord(*savedWordId) : std::nullopt,
            entry.recentWordId ? current.recentWord(*entry.recentWordId) : std::nullopt};
}

void LibraryActions::unsaveEntry(const Mac_LibraryEntry &entry, const std::optional<ObjectId> &savedWordId)
{
    // An id passed in wins over the entry's own; with neither there is nothing to unsave.
    const std::optional<ObjectId> wordId = savedWordId ? savedWordId : entry.savedWordId;
    if (!wordId)
        return;
    auto [word, recentWord] = recordsOf(entry, wordId);
    // A saved word that is no longer in the store ends the action before the recent word's tags
    // are touched.
    if (!word)
        return;
    // This has to precede the removal at the end: the tags are copied over while the saved word is
    // still at hand.
    if (recentWord) {
        // The tags given to the saved word stay with the translation in the history.
        const std::optional<QList<QString>> recentTags = LibraryTags::decodeForWriting(recentWord->userTagsJSON);
        // When the stored text does not decode, only the merge is skipped; the saved word is still
        // removed below.
        if (!recentTags) {
            m_logger.error(QStringLiteral("The tags of a recent word are not a list of texts; they stay as stored"));
        } else {
            const QList<QString> merged
                = LibraryTags::mergeTags(*recentTags, LibraryTags::decodeTagsJSON(word->userTagsJSON));
            // The count tells whether the merge brought anything new: two recent tags and a merged
            // list of three cause a save, while a merged list of two leaves the recent word
            // unwritten.
            if (merged.size() != recentTags->size()) {
                recentWord->userTagsJSON = LibraryTags::encodeTagsJSON(merged);
                RecentWordController::save(*recentWord, m_context);
            }
        }
    }
    // In the saved scope the entry leaves the list together with its saved word, so its selection
    // is dropped before the removal. In another scope the selection is left as it is, since a
    // recent word can keep the entry listed.
    if (m_viewModel.selectedScope() == Mac_LibraryScope::saved && m_viewModel.selectedEntryId() == entry.id)
        m_viewModel.setSelectedEntryId(std::nullopt);
    WordController::remove(m_context, *word);
}

void LibraryActions::saveEntry(const Mac_LibraryEntry &entry)
{
    // The local save is done by the time a press returns; the entry may have been built before it.
    const QString key = canonicalForm(entry.pkey);
    const LibraryData data = everyRowData();
    const QList<LibraryEntryList::Listed> &saved = data.savedEntries.listed();
    // An equal key alone is not enough: hadPkey or hasPkey must be set as well, so a word without
    // that flag does not stop the save. The unlisted words are checked too, as they have no entry
    // to be found by.
    if (std::any_of(saved.begin(), saved.end(),
                    [&](const LibraryEntryList::Listed &listed) {
                        return listed->savedWord.hadPkey && canonicalForm(listed->entry.pkey) == key;
                    })
        || std::any_of(data.unlistedSavedWordKeys.begin(), data.unlistedSavedWordKeys.end(),
                       [&](const LibraryData::RecordKey &unlisted) { return unlisted.hasPkey && unlisted.key == key; }))
        return;
    const TranslatedText text(TranslatedText::SourceWord(entry.sourceWord, entry.sourceCode),
                              TranslatedText::TargetWord(entry.targetWord, entry.targetCode));
    m_wordController.saveWord(text, std::nullopt, {}, {});
}

void LibraryActions::addTagFromQuery()
{
    // The selected entry and the query text are both taken before the query is emptied. The query
    // is emptied even when nothing is selected or the text is blank, and then no tag is added.
    const std::optional<Mac_LibraryEntry> selected = selectedEntry();
    const QString tag = trimmedWhiteSpaceAndLineBreaks(m_viewModel.addTagQuery());
    m_viewModel.setAddTagQuery(QString());
    if (selected && !tag.isEmpty())
        addTag(tag, *selected);
}

void LibraryActions::addTag(const QString &tag, const Mac_LibraryEntry &entry)
{
    // This check is what keeps duplicates out, as changedTags appends without looking: an entry
    // tagged "Food" turns away "food" here.
    if (std::any_of(entry.userTags.begin(), entry.userTags.end(), [&](const QString &existing) {
            return LibraryTags::equalIgnoringCaseAndDiacritics(existing, tag);
        }))
        return;
    if (!changeTags(entry, {TagEdit::add, tag}))
        return;
    // Reached only when a record was saved; a change that wrote nothing raises no revision.
    m_viewModel.raiseLibraryRevision();
    reconcileSelection();
}

void LibraryActions::removeTag(const QString &tag, const Mac_LibraryEntry &entry)
{
    if (!changeTags(entry, {TagEdit::remove, tag}))
        return;
    m_viewModel.raiseLibraryRevision();
    // Losing a tag can take the entry out of a list filtered by that tag, so the selection is
    // checked again.
    reconcileSelection();
}

std::optional<QList<QString>> LibraryActions::changedTags(const std::optional<QString> &userTagsJSON,
                                                          const TagChange &change, const QString &recordKind) const
{
    std::optional<QList<QString>> tags = LibraryTags::decodeForWriting(userTagsJSON);
    if (!tags) {
        m_logger.error(QStringLiteral("The tags of a %1 are not a list of texts; they stay as stored").arg(recordKind));
        return std::nullopt;
    }
    // An add returns a list to write whenever the stored one decodes; a caller that wants no
    // duplicates must check first.
    if (change.edit == TagEdit::add) {
        tags->append(change.tag);
        return tags;
    }
    // Removes every spelling that compares equal: taking "FOOD" from "Food", "food", "travel"
    // leaves "travel". Taking "work" from the same list removes nothing and returns none, which
    // spares the caller a needless write.
    const qsizetype removed = tags->removeIf(
        [&](const QString &existing) { return LibraryTags::equalIgnoringCaseAndDiacritics(existing, change.tag); });
    return removed > 0 ? tags : std::nullopt;
}

bool LibraryActions::changeTags(const Mac_LibraryEntry &entry, const TagChange &change)
{
    // The saved and the recent word are edited separately, each from its own stored list, so tags
    // that only one of them has are not carried to the other. A record that is absent or has
    // unreadable tags does not hold back the change to its partner, and one saved record is enough
    // to return true.
    auto [word, recentWord] = recordsOf(entry, entry.savedWordId);
    bool changed = false;
    if (word) {
        if (const auto tags = changedTags(word->userTagsJSON, change, QStringLiteral("saved word"))) {
            word->userTagsJSON = LibraryTags::encodeTagsJSON(*tags);
            saveWord(m_context, *word);
            changed = true;
        }
    }
    if (recentWord) {
        if (const auto tags = changedTags(recentWord->userTagsJSON, change, QStringLiteral("recent word"))) {
            recentWord->userTagsJSON = LibraryTags::encodeTagsJSON(*tags);
            RecentWordController::save(*recentWord, m_context);
            changed = true;
        }
    }
    return changed;
}

void LibraryActions::confirmEntryDelete()
{
    if (const std::optional<Mac_LibraryEntry> entry = m_viewModel.entryPendingDelete())
        deleteEntry(*entry);
}

void LibraryActions::confirmSidebarTargetDelete()
{
    // deleteSidebarTarget leaves the pending target alone, so it is cleared afterwards here,
    // whether or not there was one to delete.
    if (const std::optional<Mac_LibrarySidebarTarget> target = m_viewModel.sidebarTargetPendingDelete())
        deleteSidebarTarget(*target);
    m_viewModel.setSidebarTargetPendingDelete(std::nullopt);
}

void LibraryActions::cancelSidebarTargetDelete()
{
    m_viewModel.setSidebarTargetPendingDelete(std::nullopt);
}

} // namespace quillbox
