/*
 * Makes library entries from recent and saved words and hands out the same one again while its
 * record reads as before. Each lookup stamps the record's slot with the current use number.
 * forgetUnused drops the slots with another stamp and raises the number, so it belongs at the end
 * of an update that asked for every record; keepAll ends a partial update and leaves slots and
 * number alone.
 */
#include "Quillbox/library/LibraryEntryMemo.h"

#include "Quillbox/core/UnicodeText.h"

#include <memory>

namespace quillbox {

namespace {

template<typename Slot>
void forgetUnusedIn(std::unordered_map<ObjectId, Slot> &made, quint64 use)
{
    std::erase_if(made, [use](const auto &slot) { return slot.second.use != use; });
}

// Whether two saved words make the same entry: equal in every field an entry reads (comparing
// the others, dates above all, would cost more than the lookup saves).
bool makeTheSameEntry(const Word &left, const Word &right)
{
    // A further field that entries come to read must be added here, or a change to it would keep
    // giving the old entry.
    return left.objectId == right.objectId && left.id == right.id && left.pkey == right.pkey
        && left.sourceWord == right.sourceWord && left.sourceCode == right.sourceCode
        && left.targetWord == right.targetWord && left.targetCode == right.targetCode
        && left.userTagsJSON == right.userTagsJSON && left.wordAnalysisJSON == right.wordAnalysisJSON
        && left.alternativesJSON == right.alternativesJSON && left.createdAt == right.createdAt;
}

} // namespace

LibraryEntryMemo::FromSaved LibraryEntryMemo::FromSaved::of(const Word &word, Made made, quint64 use,
                                                            LibraryEntryMemo::Details details)
{
    FromSaved slot;
    slot.id = word.id.value_or(QUuid());
    slot.userTagsJSON = word.userTagsJSON;
    if (details == LibraryEntryMemo::Details::decoded)
        slot.details = std::make_unique<const Details>(Details{word.wordAnalysisJSON, word.alternativesJSON});
    slot.made = std::move(made);
    slot.use = use;
    slot.hadPkey = word.pkey.has_value();
    slot.hadCreatedAt = word.createdAt.has_value();
    return slot;
}

bool LibraryEntryMemo::FromSaved::makesTheSameEntry(const Word &word) const
{
    if (!made)
        return false;
    // The entry holds the key and the date it was given; made without them, it made its own of
    // the texts compared here, or of the moment it was made.
    const Mac_LibraryEntry &entry = made->entry;
    // A word that gained or lost its key counts as changed, even if the new key equals the one the
    // entry made for itself. The date below follows the same rule.
    const bool sameKey = word.pkey ? hadPkey && *word.pkey == entry.pkey : !hadPkey;
    const bool sameDate = word.createdAt ? hadCreatedAt && *word.createdAt == entry.createdAt : !hadCreatedAt;
    // Without kept details the entry does not carry them decoded, so a change to the stored
    // analysis or alternatives alone does not make it anew.
    const bool sameDetails = !details
        || (word.wordAnalysisJSON == details->wordAnalysisJSON && word.alternativesJSON == details->alternativesJSON);
    return word.id == id && sameKey && sameDate && word.sourceWord == entry.sourceWord
        && word.sourceCode == entry.sourceCode && word.targetWord == entry.targetWord
        && word.targetCode == entry.targetCode && word.userTagsJSON == userTagsJSON && sameDetails;
}

LibraryEntryMemo::LibraryEntryMemo(Details details)
    : m_details(details)
{
}

LibraryEntryMemo::Made LibraryEntryMemo::made(std::optional<Mac_LibraryEntry> entry)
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
    // The texts are shared before the lists, so that a list kept here already holds the shared
    // texts.
    entry->userTags = m_lists.shared(entry->userTags);
    keys.facets = m_lists.shared(keys.facets);
    return std::make_shared<const LibraryListedEntry>(LibraryListedEntry{std::move(*entry), std::move(keys)});
}

LibraryEntryMemo::FromRecent &LibraryEntryMemo::slot(const RecentWord &recentWord)
{
    // Only the object id and the use number are compared, so consecutive lookups within one update
    // must pass the same version of the record.
    if (m_checkedRecent && m_checkedRecent->recentWord.objectId == recentWord.objectId && m_checkedRecent->use == m_use)
        return *m_checkedRecent;
    FromRecent &slot = m_recent[recentWord.objectId];
    m_checkedRecent = &slot;
    slot.use = m_use;
    // A null key marks a new slot. A changed record gets a new key and loses its entry, which
    // fromRecent then makes again.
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
    // The join is the same when there was and is no saved word, or when both would make the same
    // entry; saving or unsaving the word therefore makes a new one.
    const bool sameJoin = slot.savedWord ? savedWord && makeTheSameEntry(*slot.savedWord, *savedWord) : !savedWord;
    // isBuilt is kept apart from the entry because null is a valid result: a recent word that
    // makes no entry is not tried again while nothing changes.
    if (!slot.isBuilt || !sameJoin) {
        // Keeps a copy for the next comparison, as the pointer leads into the caller's records.
        slot.savedWord = savedWord ? std::make_unique<const Word>(*savedWord) : nullptr;
        slot.made = made(Mac_LibraryEntry::makeFromRecent(
            recentWord, savedWord ? std::optional<Word>(*savedWord) : std::nullopt, m_details));
        slot.isBuilt = true;
    }
    return slot.made;
}

LibraryEntryMemo::Made LibraryEntryMemo::fromSaved(const Word &word)
{
    const auto found = m_saved.find(word.objectId);
    if (found != m_saved.end() && found->second.makesTheSameEntry(word)) {
        found->second.use = m_use;
        return found->second.made;
    }
    FromSaved &slot = m_saved[word.objectId];
    slot = FromSaved::of(word, made(Mac_LibraryEntry::makeFromSaved(word, m_details)), m_use, m_details);
    return slot.made;
}

void LibraryEntryMemo::forgetUnused()
{
    // May point into a slot that is about to be erased, so it is cleared first.
    m_checkedRecent = nullptr;
    forgetUnusedIn(m_recent, m_use);
    forgetUnusedIn(m_saved, m_use);
    // Slots kept now hold the previous number, so the next call can tell which of them were asked
    // for in between.
    ++m_use;
}

void LibraryEntryMemo::keepAll()
{
    // The use number stays the same here, so without this the next update could pass a changed
    // version of that record and get the old slot unchecked.
    m_checkedRecent = nullptr;
}

} // namespace quillbox
