/*
 * Turns the fetched recent and saved words into the library's two entry lists with their facet
 * counts, and answers filtering, selection and label questions over the result. A full update asks
 * the memo for an entry per record, joins recent and saved words by key, sorts by date and writes
 * only the positions that differ. A smaller update replaces entries in place when rewritten
 * records keep their position. Both move the counts by the entries leaving and arriving, so the
 * data passed in must be what the same memo last produced.
 */
#include "Quillbox/library/model/LibraryDataAssembly.h"

#include "Quillbox/core/UnicodeText.h"

#include <QHash>

#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace quillbox {

namespace {

// Stable, newest first, by each date's instant read once: comparing the dates themselves costs
// more than the sort.
template<typename EntryAt>
std::vector<qsizetype> newestFirst(qsizetype count, EntryAt entryAt)
{
    // Only the instants are compared, so entries of equal date keep their incoming order: instants
    // 5, 9, 5 give the positions 1, 0, 2.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        order.emplace_back(entryAt(i).createdAt.toMSecsSinceEpoch(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &left, const auto &right) { return left.first > right.first; });
    std::vector<qsizetype> positions;
    positions.reserve(order.size());
    for (const auto &[instant, position] : order)
        positions.push_back(position);
    return positions;
}

} // namespace

LibraryData LibraryDataAssembly::makeLibraryData(const LibraryRecords &records)
{
    LibraryEntryMemo memo;
    return makeLibraryData(records, memo);
}

LibraryData LibraryDataAssembly::makeLibraryData(const LibraryRecords &records, LibraryEntryMemo &memo)
{
    // Starting from empty data, the update places every entry as new, so its counts build up from
    // zero.
    LibraryData data;
    updateLibraryData(data, records, memo);
    return data;
}

namespace {

// Adds the step to the count of each facet an entry carries, a missing one reading as 0. The first
// tagCount facets are user tags and move the second table too: facets "travel", "English",
// "French" with tagCount 1 change three tag counts and one name count. Counts that reach zero are
// erased, because the tag names are taken from the table's keys.
void count(LibraryData &data, const LibraryEntryKeys &keys, int step)
{
    for (const QString &facet : keys.facets) {
        const auto counted = data.tagCounts.insert(facet, data.tagCounts.value(facet) + step);
        if (*counted == 0)
            data.tagCounts.erase(counted);
    }
    for (qsizetype i = 0; i < keys.tagCount; ++i) {
        const QString &tag = keys.facets.at(i);
        const auto counted = data.tagNameCounts.insert(tag, data.tagNameCounts.value(tag) + step);
        if (*counted == 0)
            data.tagNameCounts.erase(counted);
    }
}

// The entries a list held of the saved words before an update, found by the word. A word mostly
// keeps its place in the list, so each is looked for after the last one found first; the places
// of all are indexed only once one is not there.
class EntriesBefore
{
public:
    explicit EntriesBefore(const LibraryEntryList &entries)
        : m_listed(entries.listed())
    {
    }

    LibraryEntryMemo::Made of(const Word &word)
    {
        // After words A, B, C, D lose A, the lookup of B misses at place 0, is found through the
        // index at 1 and moves the next place to 2, where C and D then match directly.
        if (m_next < m_listed.size() && m_listed.at(m_next)->entry.savedWordId == word.objectId)
            return m_listed.at(m_next++);
        if (m_places.isEmpty()) {
            m_places.reserve(m_listed.size());
            for (qsizetype i = 0; i < m_listed.size(); ++i) {
                if (const std::optional<ObjectId> &savedWordId = m_listed.at(i)->entry.savedWordId)
                    m_places.insert(*savedWordId, i);
            }
        }
        const auto found = m_places.constFind(word.objectId);
        // The expected place stays where it was, so after a newly added word the next one is still
        // looked for where it used to be.
        if (found == m_places.constEnd())
            return nullptr;
        m_next = *found + 1;
        return m_listed.at(*found);
    }

private:
    const QList<LibraryEntryList::Listed> &m_listed;
    qsizetype m_next = 0;
    QHash<ObjectId, qsizetype> m_places;
};

// Writes the made entries into the list in their order; a position that holds the same made
// entry already is left alone. Counted lists have their counts moved along.
void place(LibraryEntryList &entries, const std::vector<LibraryEntryMemo::Made> &made, LibraryData *counted)
{
    QList<LibraryEntryList::Listed> &listed = entries.listed();
    const qsizetype size = qsizetype(made.size());
    if (listed.capacity() < size)
        listed.reserve(size);
    // The counts are taken back before the removal, since they are read from the entry's own keys.
    while (listed.size() > size) {
        if (counted)
            count(*counted, listed.last()->keys, -1);
        listed.removeLast();
    }
    for (qsizetype i = 0; i < size; ++i) {
        const LibraryEntryMemo::Made &entry = made[size_t(i)];
        if (i < listed.size()) {
            if (listed.at(i) == entry)
                continue;
            // The outgoing entry has to be uncounted before it is overwritten; the incoming one is
            // counted below, on the path appended entries share.
            if (counted)
                count(*counted, listed.at(i)->keys, -1);
            listed[i] = entry;
        } else {
            listed.append(entry);
        }
        if (counted)
            count(*counted, entry->keys, 1);
    }
}

} // namespace

void LibraryDataAssembly::updateLibraryData(LibraryData &data, const LibraryRecords &records, LibraryEntryMemo &memo)
{
    // When several saved words share a key, the last in list order (the oldest) wins.
    QList<QString> savedKeys;
    // Runs parallel to the saved words: one without a pkey gets an empty text here to keep the
    // positions aligned, and stays out of the lookup by key.
    savedKeys.reserve(records.savedWords.size());
    QHash<QString, const Word *> savedByKey;
    for (const Word &word : records.savedWords) {
        savedKeys.append(word.pkey ? canonicalForm(*word.pkey) : QString());
        if (word.pkey)
            savedByKey.insert(savedKeys.last(), &word);
    }

    // Every saved word that makes an entry, in list order, asked of the memo once, with the entry
    // the memo made of it last time.
    std::vector<LibraryEntryMemo::Made> fromSaved;
    fromSaved.reserve(size_t(records.savedWords.size()));
    // Reads the saved entries by reference, so that list must not be rewritten until every saved
    // word has been looked up.
    EntriesBefore before(data.savedEntries);
    data.unlistedSavedWordKeys.clear();
    for (const Word &word : records.savedWords) {
        // A null is kept for a word that makes no entry, so that position i still belongs to saved
        // word i when the library-only entries are gathered below.
        fromSaved.push_back(memo.fromSaved(word, before.of(word)));
        if (!fromSaved.back())
            data.unlistedSavedWordKeys.append(
                {word.objectId, Mac_LibraryEntry::savedWordKey(word), word.pkey.has_value()});
    }

    std::vector<LibraryEntryMemo::Made> listed;
    listed.reserve(size_t(records.recentWords.size() + records.savedWords.size()));
    QSet<QString> seenKeys;
    data.recentWordKeys.clear();
    data.recentWordKeys.reserve(records.recentWords.size());
    for (const RecentWord &recentWord : records.recentWords) {
        const QString &key = memo.recentKey(recentWord);
        // Recorded before the duplicate check, so a recent word whose key is already listed can
        // still be found by that key.
        data.recentWordKeys.append({recentWord.objectId, key});
        if (seenKeys.contains(key))
            continue;
        LibraryEntryMemo::Made made = memo.fromRecent(recentWord, savedByKey.value(key, nullptr));
        // The key is not marked as seen, so a later recent word or a saved word of the same key
        // can still supply the entry.
        if (!made)
            continue;
        // The entry's key is the recent word's.
        seenKeys.insert(key);
        listed.push_back(std::move(made));
    }
    // Library-only entries add no keys: two saved words of one key that no recent word covers both appear.
    for (qsizetype i = 0; i < records.savedWords.size(); ++i) {
        const Word &word = records.savedWords.at(i);
        // Recent words of keys K1, K1, K2 and saved words of keys K2, K3, K3, if all make entries,
        // list four: the first K1, K2 joined with its saved word, and both K3. A saved word
        // without a pkey is left to the saved list.
        if (!word.pkey || seenKeys.contains(savedKeys.at(i)))
            continue;
        if (const LibraryEntryMemo::Made &made = fromSaved[size_t(i)])
            listed.push_back(made);
    }
    const auto listedAt = [&](qsizetype i) -> const Mac_LibraryEntry & { return listed[size_t(i)]->entry; };
    std::vector<LibraryEntryMemo::Made> all;
    all.reserve(listed.size());
    // Recent entries were gathered before library-only ones, so on equal dates they stay ahead.
    // Each position occurs once in the order, which lets the entries be moved out.
    for (const qsizetype position : newestFirst(qsizetype(listed.size()), listedAt))
        all.push_back(std::move(listed[size_t(position)]));
    // Only this list is counted, since the facet counts describe all entries; the saved list is
    // placed without them.
    place(data.allEntries, all, &data);

    // The nulls can go only now that nothing looks up a saved word's entry by its position any
    // more.
    std::erase(fromSaved, nullptr);
    place(data.savedEntries, fromSaved, nullptr);
    memo.forgetUnused();

    data.tagNames = data.tagNameCounts.keys();
    sortInStringOrder(data.tagNames);
}

bool LibraryDataAssembly::updateEntriesOf(LibraryData &data, const LibraryRecords &records, LibraryEntryMemo &memo,
                                          const QSet<ObjectId> &rewritten)
{
    if (rewritten.isEmpty())
        return true;
    const auto isRewritten
        = [&](const std::optional<ObjectId> &objectId) { return objectId && rewritten.contains(*objectId); };
    // Each rewritten record keeps where and how it is listed, as its entry was made.
    for (const RecentWord &recentWord : records.recentWords) {
        if (rewritten.contains(recentWord.objectId) && !memo.keepsItsPlace(recentWord))
            return false;
    }
    // Holds plain pointers into the saved list, which stay valid because neither list is written
    // until every entry has been made again.
    QHash<ObjectId, const LibraryListedEntry *> savedEntryOf;
    for (const LibraryEntryList::Listed &listed : data.savedEntries.listed()) {
        if (isRewritten(listed->entry.savedWordId))
            savedEntryOf.insert(*listed->entry.savedWordId, listed.get());
    }
    for (const Word &word : records.savedWords) {
        if (!rewritten.contains(word.objectId))
            continue;
        const LibraryListedEntry *before = savedEntryOf.value(word.objectId, nullptr);
        // A word that had no entry has no place to keep, so it too calls for the full update.
        if (!before || !LibraryEntryMemo::keepsItsPlace(word, *before))
            return false;
    }
    // An entry of a saved word alone, listed in both lists, is made again once for both.
    QHash<const LibraryListedEntry *, LibraryEntryMemo::Made> madeOfSaved;
    // The entry of the same records made again; none when it would not keep its place, as when
    // it is dated by the moment it is made.
    const auto madeAgain = [&](const LibraryEntryMemo::Made &listed) -> LibraryEntryMemo::Made {
        const Mac_LibraryEntry &entry = listed->entry;
        // A record the records do not hold is the one the entry was made of.
        const Word *savedWord = entry.savedWordId ? records.findSavedWord(*entry.savedWordId) : nullptr;
        // An entry made of a saved word alone, whose word is not among the records, stays as it
        // is.
        if (!savedWord && entry.savedWordId && !entry.recentWordId)
            return listed;
        if (!savedWord && entry.savedWordId)
            savedWord = memo.joinedSavedWord(*entry.recentWordId);
        // Making the entry from its recent word alone would drop its link to the saved word, so
        // this counts as a failure.
        if (entry.savedWordId && !savedWord)
            return nullptr;
        LibraryEntryMemo::Made made;
        if (entry.recentWordId) {
            const RecentWord *recentWord = records.findRecentWord(*entry.recentWordId);
            if (!recentWord)
                recentWord = memo.madeRecentWord(*entry.recentWordId);
            if (recentWord)
                made = memo.fromRecent(*recentWord, savedWord);
        } else if (savedWord) {
            // The first request creates an empty slot and fills it; the other list holds the same
            // made entry, finds the slot and gets the same result.
            LibraryEntryMemo::Made &again = madeOfSaved[listed.get()];
            if (!again)
                again = memo.fromSaved(*savedWord, listed);
            made = again;
        }
        // The list of all entries is ordered by date, so an unchanged date is what allows the new
        // entry to take the old position without sorting again.
        return made && made->entry.createdAt == entry.createdAt ? made : nullptr;
    };
    // Made again first, written after: when one fails, the data stays as it was.
    using Placed = std::vector<std::pair<qsizetype, LibraryEntryMemo::Made>>;
    const auto makeAgain = [&](const LibraryEntryList &entries, Placed &placed) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Mac_LibraryEntry &entry = entries.at(i);
            // An entry joined from two records is made again when either of them was rewritten.
            if (!isRewritten(entry.savedWordId) && !isRewritten(entry.recentWordId))
                continue;
            LibraryEntryMemo::Made made = madeAgain(entries.listed().at(i));
            if (!made)
                return false;
            placed.emplace_back(i, std::move(made));
        }
        return true;
    };
    Placed all;
    Placed saved;
    const bool madeAll = makeAgain(data.allEntries, all) && makeAgain(data.savedEntries, saved);
    // Reached on success and failure alike, which is why it stands before the early return.
    memo.keepAll();
    if (!madeAll)
        return false;

    for (auto &[position, made] : all) {
        LibraryEntryList::Listed &at = data.allEntries.listed()[position];
        // The old entry is uncounted before its position is overwritten, and the new one counted
        // before it is moved from. A facet both carry ends at its former count.
        count(data, at->keys, -1);
        count(data, made->keys, 1);
        at = std::move(made);
    }
    for (auto &[position, made] : saved)
        data.savedEntries.listed()[position] = std::move(made);
    data.tagNames = data.tagNameCounts.keys();
    sortInStringOrder(data.tagNames);
    return true;
}

Mac_LibraryEntry LibraryDataAssembly::withDetails(Mac_LibraryEntry entry, const LibraryRecords &records)
{
    // An entry without a saved word, or whose word is not among the records, is passed on with
    // none.
    const std::optional<Word> word = entry.savedWordId ? records.savedWord(*entry.savedWordId) : std::nullopt;
    entry.decodeDetailsOf(word);
    return entry;
}

QList<QString> LibraryDataAssembly::sortedFacets(const QHash<QString, int> &tagCounts)
{
    QList<QString> facets = tagCounts.keys();
    sortInStringOrder(facets);
    return facets;
}

void LibraryDataAssembly::sortInStringOrder(QList<QString> &texts)
{
    // Code-point order: comparing UTF-16 units alone would put the characters beyond U+FFFF, written
    // as surrogate pairs, before those from U+E000 to U+FFFF.
    std::sort(texts.begin(), texts.end(), [](const QString &left, const QString &right) {
        // U+1F600 begins with the unit D83D, which is below FF21, yet U+FF21 must sort first; the
        // last argument asks for that code-point order.
        return u_strCompare(reinterpret_cast<const UChar *>(left.utf16()), int32_t(left.size()),
                            reinterpret_cast<const UChar *>(right.utf16()), int32_t(right.size()), true)
            < 0;
    });
}

void LibraryDataAssembly::sortEntries(QList<Mac_LibraryEntry> &entries)
{
    // The whole order is worked out before any entry is moved, because the dates are read from the
    // list being emptied.
    const std::vector<qsizetype> order
        = newestFirst(entries.size(), [&](qsizetype i) -> const Mac_LibraryEntry & { return entries.at(i); });
    QList<Mac_LibraryEntry> sorted;
    sorted.reserve(entries.size());
    for (const qsizetype position : order)
        sorted.append(std::move(entries[position]));
    entries = std::move(sorted);
}

QList<Mac_LibraryEntry> LibraryDataAssembly::savedEntries(const QList<Word> &savedWords)
{
    QList<Mac_LibraryEntry> entries;
    entries.reserve(savedWords.size());
    for (const Word &word : savedWords) {
        // Words that make no entry are skipped, so positions here need not match those of the
        // words given.
        if (std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(word))
            entries.append(std::move(*entry));
    }
    return entries;
}

LibraryVisibleEntries LibraryDataAssembly::visibleEntries(const LibraryData &data, const LibraryFilter &filter)
{
    const LibraryEntryList &source = filter.scope == Mac_LibraryScope::saved ? data.savedEntries : data.allEntries;
    // The facets in the keys are composed, so the selected tags are composed as well; otherwise an
    // accented tag in decomposed form would match nothing.
    QSet<QString> selectedTags;
    for (const QString &tag : filter.selectedTags)
        selectedTags.insert(canonicalForm(tag));
    // A search of white space alone becomes empty and hides nothing. Lower-casing matches the
    // texts in the keys.
    const QString query = trimmedWhiteSpaceAndLineBreaks(filter.searchTerm).toLower();

    QList<qsizetype> positions;
    positions.reserve(source.size());
    for (qsizetype position = 0; position < source.size(); ++position) {
        const LibraryEntryKeys &entry = source.keysAt(position);
        // One shared facet is enough when several tags are selected, but an entry must pass both
        // the tag test and the search. Positions are gathered in ascending order, so the source's
        // order is kept.
        if (!selectedTags.isEmpty() && !entry.hasAnyFacetOf(selectedTags))
            continue;
        if (!query.isEmpty() && !entry.matchesSearch(query))
            continue;
        positions.append(position);
    }
    return {source, positions};
}

QList<Mac_LibraryEntry> LibraryDataAssembly::filteredEntries(const LibraryData &data, const LibraryFilter &filter)
{
    return visibleEntries(data, filter).entries();
}

std::optional<Mac_LibraryEntry> LibraryDataAssembly::selectedEntry(const LibraryVisibleEntries &visible,
                                                                   const std::optional<QString> &selectedEntryId)
{
    if (visible.isEmpty())
        return std::nullopt;
    if (selectedEntryId) {
        // The text is converted once, so the scan compares ids without building a text for each
        // entry.
        const LibraryEntryId id(*selectedEntryId);
        for (const qsizetype position : visible.positions) {
            if (visible.source.at(position).id == id)
                return visible.source.at(position);
        }
    }
    return visible.at(0);
}

std::optional<QString> LibraryDataAssembly::reconciledSelection(const LibraryVisibleEntries &visible,
                                                                const std::optional<QString> &selectedEntryId)
{
    // With A and B visible, a selected B is kept, while a selected C that the filter hides gives
    // way to A.
    const std::optional<Mac_LibraryEntry> entry = selectedEntry(visible, selectedEntryId);
    return entry ? std::optional<QString>(entry->id.toString()) : std::nullopt;
}

QString LibraryDataAssembly::tagFilterLabel(const QSet<QString> &selectedTags)
{
    // No tag gives the generic label, one tag its own text, and three give "3 tags".
    if (selectedTags.isEmpty())
        return tr("Tag");
    if (selectedTags.size() == 1)
        return *selectedTags.begin();
    return tr("%1 tags").arg(selectedTags.size());
}

QString LibraryDataAssembly::deleteDialogTitle(const std::optional<Mac_LibrarySidebarTarget> &pending)
{
    if (!pending)
        return tr("Delete?");
    switch (pending->kind()) {
    case Mac_LibrarySidebarTarget::Kind::all:
        return tr("Delete all translations?");
    case Mac_LibrarySidebarTarget::Kind::saved:
        return tr("Delete saved translations?");
    case Mac_LibrarySidebarTarget::Kind::tag:
        return tr("Delete %1 translations?").arg(pending->tagText());
    }
    // Answers for a kind that none of the cases returns for.
    return tr("Delete?");
}

QString LibraryDataAssembly::deleteDialogMessage(const std::optional<Mac_LibrarySidebarTarget> &pending)
{
    // Only a tag deletion names what it takes away; every other target, and none at all, gets the
    // general warning.
    if (pending && pending->kind() == Mac_LibrarySidebarTarget::Kind::tag)
        return tr("Saved words tagged or in the language \u201c%1\u201d will be deleted. This action cannot be undone.")
            .arg(pending->tagText());
    return tr("This action cannot be undone.");
}

} // namespace quillbox
