/*
 * Builds the library's lists, search keys and tag counts from fetched records, then filters them
 * and picks the selection. An update gets its entries from the memo, sorts the merged list by
 * date, and writes only the positions that differ into the LibraryData, moving the counts along.
 * Entries, keys and serials are parallel lists and must change together; the counts describe
 * allEntries alone. Filtering gives positions in the source list, and selection works on those
 * positions.
 */
#include "Quillbox/library/LibraryDataAssembly.h"

#include "Quillbox/core/UnicodeText.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quillbox {

namespace {

// Stable, newest first, by each date's instant read once: comparing the dates themselves costs
// more than the sort.
template<typename EntryAt>
std::vector<qsizetype> newestFirst(qsizetype count, EntryAt entryAt)
{
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        order.emplace_back(entryAt(i).createdAt.toMSecsSinceEpoch(), i);
    // The comparison looks at the instants alone, so equal ones keep their input order: instants
    // 10, 30, 30 give the positions 1, 2, 0.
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
    // This memo lives for one call, so every entry is made anew; the lists receive copies, which
    // outlast it.
    LibraryEntryMemo memo;
    return makeLibraryData(records, memo);
}

LibraryData LibraryDataAssembly::makeLibraryData(const LibraryRecords &records, LibraryEntryMemo &memo)
{
    LibraryData data;
    updateLibraryData(data, records, memo);
    return data;
}

namespace {

// Adds the step, 1 or -1, for one entry. Facets are a set and count once per entry; a tag that
// stands twice in composedTags counts twice, and comes off twice with the same keys.
void count(LibraryData &data, const LibraryEntryKeys &keys, int step)
{
    for (const QString &facet : keys.facets) {
        const auto counted = data.tagCounts.insert(facet, data.tagCounts.value(facet) + step);
        // A count of zero is removed, because the keys of these hashes are read as the list of
        // facets and tags in use.
        if (*counted == 0)
            data.tagCounts.erase(counted);
    }
    for (const QString &tag : keys.composedTags) {
        const auto counted = data.tagNameCounts.insert(tag, data.tagNameCounts.value(tag) + step);
        if (*counted == 0)
            data.tagNameCounts.erase(counted);
    }
}

// Writes the made entries into the list in their order; a position that holds the same made
// entry already is left alone, so a change of a few records copies a few entries. Counted lists
// have their counts moved along.
void place(QList<Mac_LibraryEntry> &entries, QList<LibraryEntryKeys> &keys, QList<quint64> &serials,
           const std::vector<const LibraryEntryMemo::Made *> &made, LibraryData *counted)
{
    const qsizetype size = qsizetype(made.size());
    // The three lists grow together, so the capacity of one decides for all.
    if (entries.capacity() < size) {
        entries.reserve(size);
        keys.reserve(size);
        serials.reserve(size);
    }
    while (entries.size() > size) {
        // The keys say which counts to take off, so this comes before they are removed.
        if (counted)
            count(*counted, keys.last(), -1);
        entries.removeLast();
        keys.removeLast();
        serials.removeLast();
    }
    for (qsizetype i = 0; i < size; ++i) {
        const LibraryEntryMemo::Made &entry = *made[size_t(i)];
        if (i < entries.size()) {
            // An equal serial means the same made entry, so both the copy and the counting can be
            // skipped. Serials 7, 9, 4 written over 7, 8, 4 touch position 1 only, while 5, 7, 8
            // over 7, 8 rewrites both positions and appends one.
            if (serials.at(i) == entry.serial)
                continue;
            // The old entry's counts come off while its keys are still in place; the new entry's
            // are added at the end of the round.
            if (counted)
                count(*counted, keys.at(i), -1);
            entries[i] = entry.entry;
            keys[i] = entry.keys;
            serials[i] = entry.serial;
        } else {
            entries.append(entry.entry);
            keys.append(entry.keys);
            serials.append(entry.serial);
        }
        if (counted)
            count(*counted, entry.keys, 1);
    }
}

} // namespace

void LibraryDataAssembly::updateLibraryData(LibraryData &data, const LibraryRecords &records, LibraryEntryMemo &memo)
{
    // When several saved words share a key, the last in list order (the oldest) wins.
    QList<QString> savedKeys;
    savedKeys.reserve(records.savedWords.size());
    QHash<QString, const Word *> savedByKey;
    for (const Word &word : records.savedWords) {
        // One key per saved word at the same position, null for a word without one, so that the
        // second loop can read it by index.
        savedKeys.append(word.pkey ? canonicalForm(*word.pkey) : QString());
        if (word.pkey)
            savedByKey.insert(savedKeys.last(), &word);
    }

    std::vector<const LibraryEntryMemo::Made *> listed;
    listed.reserve(size_t(records.recentWords.size() + records.savedWords.size()));
    QSet<QString> seenKeys;
    for (const RecentWord &recentWord : records.recentWords) {
        const QString &key = memo.recentKey(recentWord);
        if (seenKeys.contains(key))
            continue;
        // The first recent word of a key that makes an entry wins. One that makes none leaves the
        // key free for a later recent word or for the saved word on its own.
        const LibraryEntryMemo::Made *made = memo.fromRecent(recentWord, savedByKey.value(key, nullptr));
        if (!made)
            continue;
        // The entry's key is the recent word's.
        seenKeys.insert(key);
        listed.push_back(made);
    }
    // Library-only entries add no keys: two saved words of one key that no recent word covers both appear.
    for (qsizetype i = 0; i < records.savedWords.size(); ++i) {
        const Word &word = records.savedWords.at(i);
        // A word without a key stays out of the merged list, but the saved list below still takes
        // it when it makes an entry.
        if (!word.pkey || seenKeys.contains(savedKeys.at(i)))
            continue;
        if (const LibraryEntryMemo::Made *made = memo.fromSaved(word))
            listed.push_back(made);
    }
    const auto listedAt = [&](qsizetype i) -> const Mac_LibraryEntry & { return listed[size_t(i)]->entry; };
    std::vector<const LibraryEntryMemo::Made *> all;
    all.reserve(listed.size());
    // Recent words were listed before the library-only ones, so they stay ahead of them where the
    // instants are equal.
    for (const qsizetype position : newestFirst(qsizetype(listed.size()), listedAt))
        all.push_back(listed[size_t(position)]);
    place(data.allEntries, data.allKeys, data.allSerials, all, &data);

    // Every saved word that makes an entry, in list order.
    std::vector<const LibraryEntryMemo::Made *> saved;
    saved.reserve(size_t(records.savedWords.size()));
    for (const Word &word : records.savedWords) {
        // Asks for every saved word, including those a recent word covered above; this also marks
        // them all as used in the memo.
        if (const LibraryEntryMemo::Made *made = memo.fromSaved(word))
            saved.push_back(made);
    }
    place(data.savedEntries, data.savedKeys, data.savedSerials, saved, nullptr);
    // Must follow both lists: called earlier, it would drop saved words that only the loop above
    // asks for, and they would have to be made again.
    memo.forgetUnused();

    // A QHash gives its keys in no fixed order, hence the sort after it.
    data.tagNames = data.tagNameCounts.keys();
    sortInStringOrder(data.tagNames);
}

QList<QString> LibraryDataAssembly::sortedFacets(const QHash<QString, int> &tagCounts)
{
    QList<QString> facets = tagCounts.keys();
    sortInStringOrder(facets);
    return facets;
}

void LibraryDataAssembly::sortInStringOrder(QList<QString> &texts)
{
    // Compares character values and not by the rules of a locale, so "Zebra" comes before "apple":
    // Z is 90 and a is 97.
    std::sort(texts.begin(), texts.end(), [](const QString &left, const QString &right) {
        return QString::compare(left, right, Qt::CaseSensitive) < 0;
    });
}

void LibraryDataAssembly::sortEntries(QList<Mac_LibraryEntry> &entries)
{
    const std::vector<qsizetype> order
        = newestFirst(entries.size(), [&](qsizetype i) -> const Mac_LibraryEntry & { return entries.at(i); });
    QList<Mac_LibraryEntry> sorted;
    sorted.reserve(entries.size());
    // The order was worked out in full before the first move, and each position stands in it once,
    // so no entry is read after it was moved from.
    for (const qsizetype position : order)
        sorted.append(std::move(entries[position]));
    entries = std::move(sorted);
}

QList<Mac_LibraryEntry> LibraryDataAssembly::savedEntries(const QList<Word> &savedWords)
{
    QList<Mac_LibraryEntry> entries;
    entries.reserve(savedWords.size());
    for (const Word &word : savedWords) {
        // Words that make no entry are left out, so the result can be shorter than the input, and
        // positions in the two need not agree.
        if (std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(word))
            entries.append(std::move(*entry));
    }
    return entries;
}

// An entry must pass both the tags and the search; an empty selection or an empty query restricts
// nothing. The keys are tested in place of the entries, which works because both lists have the
// same positions.
LibraryVisibleEntries LibraryDataAssembly::visibleEntries(const LibraryData &data, const LibraryFilter &filter)
{
    const bool saved = filter.scope == Mac_LibraryScope::saved;
    const QList<Mac_LibraryEntry> &source = saved ? data.savedEntries : data.allEntries;
    const QList<LibraryEntryKeys> &keys = saved ? data.savedKeys : data.allKeys;
    QSet<QString> selectedTags;
    // The facets are composed, so the selected tags have to be composed too, or equal-looking
    // texts would not meet.
    for (const QString &tag : filter.selectedTags)
        selectedTags.insert(canonicalForm(tag));
    // A search of spaces alone becomes empty here and so shows everything.
    const QString query = trimmedWhiteSpaceAndLineBreaks(filter.searchTerm).toLower();

    QList<qsizetype> positions;
    positions.reserve(source.size());
    for (qsizetype position = 0; position < keys.size(); ++position) {
        const LibraryEntryKeys &entry = keys.at(position);
        // One shared tag is enough: facets {A, B} pass a selection of {B, C}.
        if (!selectedTags.isEmpty() && !entry.facets.intersects(selectedTags))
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

// Falls back to the first visible entry when nothing is selected or the selected id is not
// visible, so the result is empty only when the list is.
std::optional<Mac_LibraryEntry> LibraryDataAssembly::selectedEntry(const LibraryVisibleEntries &visible,
                                                                   const std::optional<QString> &selectedEntryId)
{
    if (visible.isEmpty())
        return std::nullopt;
    if (selectedEntryId) {
        for (const qsizetype position : visible.positions) {
            if (visible.source.at(position).id == *selectedEntryId)
                return visible.source.at(position);
        }
    }
    return visible.at(0);
}

// Keeps an id that is still visible and otherwise moves to the first entry: with a, b, c visible,
// b stays b and x becomes a.
std::optional<QString> LibraryDataAssembly::reconciledSelection(const LibraryVisibleEntries &visible,
                                                                const std::optional<QString> &selectedEntryId)
{
    const std::optional<Mac_LibraryEntry> entry = selectedEntry(visible, selectedEntryId);
    return entry ? std::optional<QString>(entry->id) : std::nullopt;
}

// One selected tag is shown by its own text, and more by their number: three give "3 tags".
QString LibraryDataAssembly::tagFilterLabel(const QSet<QString> &selectedTags)
{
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
    // Reached only for a kind that the switch does not name.
    return tr("Delete?");
}

QString LibraryDataAssembly::deleteDialogMessage(const std::optional<Mac_LibrarySidebarTarget> &pending)
{
    // No target, all and saved share the short message below.
    if (pending && pending->kind() == Mac_LibrarySidebarTarget::Kind::tag)
        return tr("Saved words tagged or in the language \u201c%1\u201d will be deleted. This action cannot be undone.")
            .arg(pending->tagText());
    return tr("This action cannot be undone.");
}

} // namespace quillbox
