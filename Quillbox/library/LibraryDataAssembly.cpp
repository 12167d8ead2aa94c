#include "Quillbox/library/LibraryDataAssembly.h"

#include "Quillbox/core/UnicodeText.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quillbox {

LibraryData LibraryDataAssembly::makeLibraryData(const LibraryRecords &records)
{
    // When several saved words share a key, the last in list order (the oldest) wins.
    QHash<QString, Word> savedByKey;
    for (const Word &word : records.savedWords) {
        if (word.pkey)
            savedByKey.insert(canonicalForm(*word.pkey), word);
    }

    LibraryData data;
    data.allEntries.reserve(records.recentWords.size() + records.savedWords.size());
    QSet<QString> seenKeys;
    for (const RecentWord &recentWord : records.recentWords) {
        const QString key = canonicalForm(Mac_LibraryEntry::lookupKey(recentWord));
        if (seenKeys.contains(key))
            continue;
        const auto saved = savedByKey.constFind(key);
        std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromRecent(
            recentWord, saved == savedByKey.constEnd() ? std::nullopt : std::optional<Word>(*saved));
        if (!entry)
            continue;
        seenKeys.insert(canonicalForm(entry->pkey));
        data.allEntries.append(std::move(*entry));
    }
    // Library-only entries add no keys: two saved words of one key that no recent word covers both appear.
    for (const Word &word : records.savedWords) {
        if (!word.pkey || seenKeys.contains(canonicalForm(*word.pkey)))
            continue;
        if (std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(word))
            data.allEntries.append(std::move(*entry));
    }
    sortEntries(data.allEntries);
    data.savedEntries = savedEntries(records.savedWords);

    QSet<QString> names;
    for (const Mac_LibraryEntry &entry : std::as_const(data.allEntries)) {
        for (const QString &facet : entry.facets())
            ++data.tagCounts[facet];
        for (const QString &tag : entry.userTags)
            names.insert(canonicalForm(tag));
    }
    data.tagNames = names.values();
    sortInStringOrder(data.tagNames);
    return data;
}

QList<QString> LibraryDataAssembly::sortedFacets(const QHash<QString, int> &tagCounts)
{
    QList<QString> facets = tagCounts.keys();
    sortInStringOrder(facets);
    return facets;
}

void LibraryDataAssembly::sortInStringOrder(QList<QString> &texts)
{
    std::sort(texts.begin(), texts.end(), [](const QString &left, const QString &right) {
        return QString::compare(left, right, Qt::CaseSensitive) < 0;
    });
}

void LibraryDataAssembly::sortEntries(QList<Mac_LibraryEntry> &entries)
{
    // By each date's instant, read once: comparing the dates themselves costs more than the sort.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.emplace_back(entries.at(i).createdAt.toMSecsSinceEpoch(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &left, const auto &right) { return left.first > right.first; });
    QList<Mac_LibraryEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto &[instant, index] : order)
        sorted.append(std::move(entries[index]));
    entries = std::move(sorted);
}

QList<Mac_LibraryEntry> LibraryDataAssembly::savedEntries(const QList<Word> &savedWords)
{
    QList<Mac_LibraryEntry> entries;
    entries.reserve(savedWords.size());
    for (const Word &word : savedWords) {
        if (std::optional<Mac_LibraryEntry> entry = Mac_LibraryEntry::makeFromSaved(word))
            entries.append(std::move(*entry));
    }
    return entries;
}

QList<Mac_LibraryEntry> LibraryDataAssembly::filteredEntries(const LibraryData &data, const LibraryFilter &filter)
{
    const QList<Mac_LibraryEntry> &source
        = filter.scope == Mac_LibraryScope::saved ? data.savedEntries : data.allEntries;
    QSet<QString> selectedTags;
    for (const QString &tag : filter.selectedTags)
        selectedTags.insert(canonicalForm(tag));
    const QString query = trimmedWhiteSpaceAndLineBreaks(filter.searchTerm).toLower();

    QList<Mac_LibraryEntry> visible;
    visible.reserve(source.size());
    for (const Mac_LibraryEntry &entry : source) {
        if (!selectedTags.isEmpty() && !entry.facets().intersects(selectedTags))
            continue;
        if (!query.isEmpty() && !entry.sourceWord.toLower().contains(query)
            && !entry.targetWord.toLower().contains(query))
            continue;
        visible.append(entry);
    }
    return visible;
}

std::optional<Mac_LibraryEntry> LibraryDataAssembly::selectedEntry(const QList<Mac_LibraryEntry> &visible,
                                                                   const std::optional<QString> &selectedEntryId)
{
    if (visible.isEmpty())
        return std::nullopt;
    if (selectedEntryId) {
        const auto found = std::find_if(visible.begin(), visible.end(),
                                        [&](const Mac_LibraryEntry &entry) { return entry.id == *selectedEntryId; });
        if (found != visible.end())
            return *found;
    }
    return visible.first();
}

std::optional<QString> LibraryDataAssembly::reconciledSelection(const QList<Mac_LibraryEntry> &visible,
                                                                const std::optional<QString> &selectedEntryId)
{
    const std::optional<Mac_LibraryEntry> entry = selectedEntry(visible, selectedEntryId);
    return entry ? std::optional<QString>(entry->id) : std::nullopt;
}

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
    return tr("Delete?");
}

QString LibraryDataAssembly::deleteDialogMessage(const std::optional<Mac_LibrarySidebarTarget> &pending)
{
    if (pending && pending->kind() == Mac_LibrarySidebarTarget::Kind::tag)
        return tr("Saved words tagged or in the language \u201c%1\u201d will be deleted. This action cannot be undone.")
            .arg(pending->tagText());
    return tr("This action cannot be undone.");
}

} // namespace quillbox
