/*
 * Makes library entries from stored records and hands back the previous entry when nothing it
 * reads has changed. Recent words are cached in slots by object id, each with copies of the record
 * and of the saved word it joined; a saved word has no slot, so the caller passes its previous
 * entry back in. Both paths make new entries through made(), which adds the keys and swaps texts
 * and lists for shared copies. An update has to end with forgetUnused() or keepAll(), or the next
 * one could take a slot unchecked.
 */
#include "Quillbox/library/model/LibraryEntryMemo.h"

#include "Quillbox/core/UnicodeText.h"

#include <memory>

namespace quillbox {

namespace {

// Whether two saved words make the same entry: equal in every field an entry reads (comparing
// the others, dates above all, would cost more than the lookup saves).
bool makeTheSameEntry(const Word &left, const Word &right)
{
    return left.objectId == right.objectId && left.id == right.id && left.pkey == right.pkey
        && left.sourceWord == right.sourceWord && left.sourceCode == right.sourceCode
        && left.targetWord == right.targetWord && left.targetCode == right.targetCode
        && left.userTagsJSON == right.userTagsJSON && left.wordAnalysisJSON == right.wordAnalysisJSON
        && left.alternativesJSON == right.alternativesJSON && left.createdAt == right.createdAt;
}

} // namespace

LibraryEntryMemo::LibraryEntryMemo(Details details)
    : m_details(details)
{
}

LibraryEntryMemo::Made LibraryEntryMemo::made(std::optional<Mac_LibraryEntry> entry,
                                              LibraryListedEntry::SavedWordTrace savedWord)
{
    if (!entry)
        return nullptr;
    for (QString &tag : entry->userTags)
        tag = m_texts.shared(tag);
    LibraryEntryKeys keys = LibraryEntryKeys::of(*entry, [this](const QString &code) {
        auto found = m_languageFacets.constFind(code);
        if (found == m_languageFacets.constEnd())
            found = m_languageFacets.insert(code, canonicalForm(Mac_LibraryEntry::languageName(code)));
        return *found;
    });
    for (QString &facet : keys.facets)
        facet = m_texts.shared(facet);
    // The lists are shared last: writing to the texts of a list already shared would detach it
    // from the kept copy.
    entry->userTags = m_lists.shared(entry->userTags);
    keys.facets = m_lists.shared(keys.facets);
    return std::make_shared<const LibraryListedEntry>(
        LibraryListedEntry{std::move(*entry), std::move(keys), std::move(savedWord)});
}

LibraryEntryMemo::FromRecent &LibraryEntryMemo::slot(const RecentWord &recentWord)
{
    // When fromRecent() follows recentKey() for one record, the second lookup matches on object id
    // and use alone, without comparing the record. The record must therefore stay the same within
    // an update.
    if (m_checkedRecent && m_checkedRecent->recentWord.objectId == recentWord.objectId && m_checkedRecent->use == m_use)
        return *m_checkedRecent;
    FromRecent &slot = m_recent[recentWord.objectId];
    m_checkedRecent = &slot;
    slot.use = m_use;
    // A new slot has a null key, so it is filled even for a record equal to a default one. The
    // savedWord left from before has no effect while isBuilt is false.
    if (slot.key.isNull() || slot.recentWord != recentWord) {
        slot.recentWord = recentWord;
        slot.key = canonicalForm(Mac_LibraryEntry::lookupKey(recentWord));
        slot.isBuilt = false;
        slot.made = nullptr;
    }
    return slot;
}

const QString &LibraryEntryMemo::recentKey(const RecentWord &recentWord)
{
    return slot(recentWord).key;
}

LibraryEntryMemo::Made LibraryEntryMemo::fromRecent(const RecentWord &recentWord, const Word *savedWord)
{
    FromRecent &slot = this->slot(recentWord);
    const bool sameJoin = slot.savedWord ? savedWord && makeTheSameEntry(*slot.savedWord, *savedWord) : !savedWord;
    if (!slot.isBuilt || !sameJoin) {
        // The saved word may be the one the slot holds.
        std::unique_ptr<const Word> joined = savedWord ? std::make_unique<const Word>(*savedWord) : nullptr;
        slot.made = made(Mac_LibraryEntry::makeFromRecent(
            recentWord, joined ? std::optional<Word>(*joined) : std::nullopt, m_details));
        slot.savedWord = std::move(joined);
        // Set even when the records made no entry, so that a null result is kept too and not tried
        // again at the next rebuild.
        slot.isBuilt = true;
    }
    return slot.made;
}

const RecentWord *LibraryEntryMemo::madeRecentWord(ObjectId objectId) const
{
    const auto found = m_recent.find(objectId);
    return found == m_recent.end() || !found->second.isBuilt ? nullptr : &found->second.recentWord;
}

const Word *LibraryEntryMemo::joinedSavedWord(ObjectId recentWordId) const
{
    const auto found = m_recent.find(recentWordId);
    return found == m_recent.end() || !found->second.isBuilt ? nullptr : found->second.savedWord.get();
}

bool LibraryEntryMemo::keepsItsPlace(const RecentWord &rewritten) const
{
    // Ask this before recentKey() or fromRecent() gets the rewritten record, because slot()
    // overwrites the copy compared here.
    const RecentWord *before = madeRecentWord(rewritten.objectId);
    return before && before->id == rewritten.id && before->createdAt == rewritten.createdAt
        && before->sourceWord == rewritten.sourceWord && before->sourceCode == rewritten.sourceCode
        && before->targetWord == rewritten.targetWord && before->targetCode == rewritten.targetCode;
}

bool LibraryEntryMemo::keepsItsPlace(const Word &word, const LibraryListedEntry &before)
{
    const Mac_LibraryEntry &entry = before.entry;
    const LibraryListedEntry::SavedWordTrace &trace = before.savedWord;
    if (!word.id || entry.savedWordId != word.objectId || entry.recentWordId
        || entry.id != LibraryEntryId(LibraryEntryId::Kind::saved, *word.id))
        return false;
    // The entry holds the key and the date it was given; made without them, it made its own of
    // the texts compared here, or of the moment it was made.
    const bool sameKey = word.pkey ? trace.hadPkey && *word.pkey == entry.pkey : !trace.hadPkey;
    // A word that had no date and still has none matches, although the entry holds one; a word
    // that gained a date does not, even if the two dates are equal.
    const bool sameDate
        = word.createdAt ? trace.hadCreatedAt && *word.createdAt == entry.createdAt : !trace.hadCreatedAt;
    return sameKey && sameDate && word.sourceWord == entry.sourceWord && word.sourceCode == entry.sourceCode
        && word.targetWord == entry.targetWord && word.targetCode == entry.targetCode;
}

bool LibraryEntryMemo::makesTheSameEntry(const Word &word, const LibraryListedEntry &before) const
{
    const LibraryListedEntry::SavedWordTrace &trace = before.savedWord;
    if (!keepsItsPlace(word, before))
        return false;
    // The trace holds an empty text both for absent tags and for an empty tags text, so the flag
    // tells them apart.
    const bool sameTags = word.userTagsJSON ? trace.hadUserTagsJSON && *word.userTagsJSON == trace.userTagsJSON
                                            : !trace.hadUserTagsJSON;
    static const std::optional<QString> none;
    // With details left stored, a changed analysis keeps the entry. When they are decoded, a
    // missing trace stands for both texts absent, so a word that gains alternatives is made again.
    const bool sameDetails = m_details == Details::leftStored
        || (word.wordAnalysisJSON == (trace.details ? trace.details->wordAnalysisJSON : none)
            && word.alternativesJSON == (trace.details ? trace.details->alternativesJSON : none));
    return sameTags && sameDetails;
}

LibraryEntryMemo::Made LibraryEntryMemo::fromSaved(const Word &word, const Made &before)
{
    if (before && makesTheSameEntry(word, *before))
        return before;
    LibraryListedEntry::SavedWordTrace trace;
    trace.userTagsJSON = word.userTagsJSON.value_or(QString());
    trace.hadUserTagsJSON = word.userTagsJSON.has_value();
    trace.hadPkey = word.pkey.has_value();
    trace.hadCreatedAt = word.createdAt.has_value();
    if (m_details == Details::decoded && (word.wordAnalysisJSON || word.alternativesJSON))
        trace.details = std::make_unique<const LibraryListedEntry::SavedWordTrace::Details>(
            LibraryListedEntry::SavedWordTrace::Details{word.wordAnalysisJSON, word.alternativesJSON});
    return made(Mac_LibraryEntry::makeFromSaved(word, m_details), std::move(trace));
}

void LibraryEntryMemo::forgetUnused()
{
    m_checkedRecent = nullptr;
    // With m_use at 5, a slot last asked for at 4 goes and one at 5 stays; m_use then becomes 6.
    std::erase_if(m_recent, [this](const auto &slot) { return slot.second.use != m_use; });
    ++m_use;
}

void LibraryEntryMemo::keepAll()
{
    // m_use does not advance here, so the shortcut in slot() would still match; clearing the
    // pointer makes the next update compare the record again.
    m_checkedRecent = nullptr;
}

} // namespace quillbox
