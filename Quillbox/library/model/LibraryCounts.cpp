#include "Quillbox/library/model/LibraryCounts.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/core/UnicodeText.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/library/model/LibraryEntryList.h"
#include "Quillbox/library/model/LibraryEntryMemo.h"
#include "Quillbox/library/model/LibraryRecords.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QSet>

#include <algorithm>

namespace quillbox {

namespace {

const Logger &logger()
{
    static const Logger logger(QStringLiteral("Library"));
    return logger;
}

// Bound values per statement, well within what SQLite takes.
constexpr qsizetype keysPerStatement = 500;

// The saved words whose key is one of the keys, newest first as the library lists them.
std::optional<QList<Word>> savedWordsOfKeys(const StoreContext &context, const QList<QString> &keys)
{
    QList<Word> words;
    for (qsizetype first = 0; first < keys.size(); first += keysPerStatement) {
        QVariantList values;
        for (const QString &key : keys.mid(first, keysPerStatement))
            values.append(key);
        const FetchResult<Word> found = context.fetch<Word>(
            FetchRequest().whereAmong(QStringLiteral("pkey"), values).sortedBy(QStringLiteral("createdAt"), false));
        if (found.error) {
            logger().error(QStringLiteral("The library cannot be counted: ") + found.error->localizedDescription());
            return std::nullopt;
        }
        words.append(found.objects);
    }
    // Each statement reads its words newest first; across them, the order of the whole list.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word &left, const Word &right) { return left.createdAt > right.createdAt; });
    return words;
}

// What every saved word that makes an entry adds to a list's facets, in groups of the same
// languages and tags; with a key or without one.
struct SavedGroup {
    std::pair<QList<QString>, qsizetype> facets;
    qsizetype words = 0;
};

std::optional<QList<SavedGroup>> savedGroups(const StoreContext &context, bool withKey)
{
    FetchRequest request;
    for (const char *column : {"id", "sourceWord", "targetWord", "sourceCode", "targetCode"})
        request.wherePresent(QString::fromLatin1(column));
    if (withKey)
        request.wherePresent(QStringLiteral("pkey"));
    else
        request.where(QStringLiteral("pkey"), QVariant());
    QList<SavedGroup> groups;
    const std::optional<StoreError> error = context.fetchGroups(
        Word::table().description(), request,
        {QStringLiteral("sourceCode"), QStringLiteral("targetCode"), QStringLiteral("userTagsJSON")},
        [&](const Record &record, qint64 rows) {
            // A word of these languages and tags; the texts and id it has are not facets.
            Word word = Word::table().read(record);
            word.id = QUuid();
            word.sourceWord = QString();
            word.targetWord = QString();
            const std::optional<Mac_LibraryEntry> entry
                = Mac_LibraryEntry::makeFromSaved(word, Mac_LibraryEntry::Details::leftStored);
            if (!entry)
                return;
            const LibraryEntryKeys keys = LibraryEntryList(QList<Mac_LibraryEntry>{*entry}).keysAt(0);
            groups.append({{keys.facets, keys.tagCount}, qsizetype(rows)});
        });
    if (error) {
        logger().error(QStringLiteral("The library cannot be counted: ") + error->localizedDescription());
        return std::nullopt;
    }
    return groups;
}

} // namespace

std::optional<LibraryCounts> LibraryCounts::fetch(const StoreContext &context)
{
    const FetchResult<RecentWord> recent
        = context.fetch<RecentWord>(FetchRequest().sortedBy(QStringLiteral("createdAt"), false));
    if (recent.error) {
        logger().error(QStringLiteral("The library cannot be counted: ") + recent.error->localizedDescription());
        return std::nullopt;
    }
    // A saved word joins a recent word whose key is its own, as written or composed.
    QList<QString> keys;
    QSet<QString> asked;
    for (const RecentWord &recentWord : recent.objects) {
        const QString key = Mac_LibraryEntry::lookupKey(recentWord);
        for (const QString &form : {key, canonicalForm(key)}) {
            if (!asked.contains(form)) {
                asked.insert(form);
                keys.append(form);
            }
        }
    }
    std::optional<QList<Word>> joined = savedWordsOfKeys(context, keys);
    const std::optional<QList<SavedGroup>> withKey = savedGroups(context, true);
    const std::optional<QList<SavedGroup>> withoutKey = savedGroups(context, false);
    if (!joined || !withKey || !withoutKey)
        return std::nullopt;

    // The recent words and the saved words they may join, assembled as the window assembles every
    // row; any other saved word with a key is an entry of its own in All.
    LibraryEntryMemo memo(LibraryEntryMemo::Details::leftStored);
    const LibraryData merged
        = LibraryDataAssembly::makeLibraryData(LibraryRecords{recent.objects, std::move(*joined)}, memo);
    LibraryCounts counts;
    for (const SavedGroup &group : *withKey) {
        add(counts.m_all, group.facets, group.words);
        add(counts.m_saved, group.facets, group.words);
    }
    for (const SavedGroup &group : *withoutKey)
        add(counts.m_saved, group.facets, group.words);
    // The saved words assembled are among those counted as entries of their own: they go, and the
    // entries they make with the recent words come instead.
    for (qsizetype i = 0; i < merged.savedEntries.size(); ++i) {
        const LibraryEntryKeys &keys = merged.savedEntries.keysAt(i);
        add(counts.m_all, {keys.facets, keys.tagCount}, -1);
    }
    for (qsizetype i = 0; i < merged.allEntries.size(); ++i) {
        const LibraryEntryKeys &keys = merged.allEntries.keysAt(i);
        add(counts.m_all, {keys.facets, keys.tagCount}, 1);
    }
    for (const qsizetype entries : std::as_const(counts.m_all))
        counts.m_allCount += entries;
    for (const qsizetype entries : std::as_const(counts.m_saved))
        counts.m_savedCount += entries;
    counts.countTags();
    return counts;
}

void LibraryCounts::add(Groups &groups, const Facets &facets, qsizetype entries)
{
    const auto counted = groups.insert(facets, groups.value(facets) + entries);
    if (*counted == 0)
        groups.erase(counted);
}

void LibraryCounts::countTags()
{
    QSet<QString> tagNames;
    for (auto group = m_all.cbegin(); group != m_all.cend(); ++group) {
        const auto &[facets, tagCount] = group.key();
        for (const QString &facet : facets)
            m_tagCounts[facet] += int(group.value());
        for (qsizetype i = 0; i < tagCount; ++i)
            tagNames.insert(facets.at(i));
    }
    m_tagNames = tagNames.values();
    LibraryDataAssembly::sortInStringOrder(m_tagNames);
}

std::optional<qsizetype> LibraryCounts::listedCount(const LibraryFilter &filter) const
{
    if (!trimmedWhiteSpaceAndLineBreaks(filter.searchTerm).isEmpty())
        return std::nullopt;
    const bool isSaved = filter.scope == Mac_LibraryScope::saved;
    if (filter.selectedTags.isEmpty())
        return isSaved ? m_savedCount : m_allCount;
    QSet<QString> selected;
    for (const QString &tag : filter.selectedTags)
        selected.insert(canonicalForm(tag));
    qsizetype listed = 0;
    const Groups &groups = isSaved ? m_saved : m_all;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const QList<QString> &facets = group.key().first;
        if (std::any_of(facets.begin(), facets.end(), [&](const QString &facet) { return selected.contains(facet); }))
            listed += group.value();
    }
    return listed;
}

} // namespace quillbox
