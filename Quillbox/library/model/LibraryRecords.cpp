#include "Quillbox/library/model/LibraryRecords.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/library/model/LibrarySharedValues.h"
#include "Quillbox/platform/persistence/EntityTable.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QSet>

#include <algorithm>

namespace quillbox {

namespace {

template<typename T>
const T *find(const QList<T> &records, ObjectId objectId)
{
    const auto found
        = std::find_if(records.begin(), records.end(), [&](const T &record) { return record.objectId == objectId; });
    return found == records.end() ? nullptr : &*found;
}

template<typename T>
std::optional<T> copyOf(const T *record)
{
    return record ? std::optional<T>(*record) : std::nullopt;
}

// A date as the store reads it names the UTC time zone, which costs a heap block per date; the
// same instant as a plain UTC date is held in place, and is written back as it was read.
void holdInPlace(std::optional<QDateTime> &date)
{
    if (date && date->timeSpec() != Qt::UTC)
        date = date->toUTC();
}

void holdDatesInPlace(RecentWord &recentWord)
{
    holdInPlace(recentWord.createdAt);
}

void holdDatesInPlace(Word &word)
{
    holdInPlace(word.createdAt);
    holdInPlace(word.lastCheckedAt);
    holdInPlace(word.updatedAt);
}

template<typename T>
bool holdRewritesOf(QList<T> &records, const std::vector<PersistentStore::Change> &changes)
{
    for (const PersistentStore::Change &change : changes) {
        if (change.entity != &T::table().description())
            continue;
        if (change.kind != PersistentStore::Change::Kind::Update)
            return false;
        T stored = T::table().read(change.record);
        holdDatesInPlace(stored);
        const auto held = std::find_if(records.begin(), records.end(),
                                       [&](const T &record) { return record.objectId == stored.objectId; });
        if (held == records.end())
            records.append(std::move(stored));
        else
            *held = std::move(stored);
    }
    return true;
}

// The rows of the entity, each given the one copy of the language codes and the tag texts a
// large library repeats over and over, and its dates held in place, as it is read: the heap block
// of a date read goes before the next row is read, so that the rows fill it and the entries made
// of them later lie together. A failed fetch is logged and reported and reads as no rows.
template<typename StoredRecord>
QList<StoredRecord> fetchCompact(const StoreContext &context, const FetchRequest &request,
                                 LibrarySharedValues<QString> &kept)
{
    static const Logger logger(QStringLiteral("Library"));
    const auto share = [&kept](std::optional<QString> &text) {
        if (text)
            text = kept.shared(*text);
    };
    QList<StoredRecord> records;
    const std::optional<StoreError> error
        = context.fetchEachRecord(StoredRecord::table().description(), request, [&](const Record &record) {
              StoredRecord read = StoredRecord::table().read(record);
              share(read.sourceCode);
              share(read.targetCode);
              share(read.userTagsJSON);
              holdDatesInPlace(read);
              records.append(std::move(read));
          });
    if (error) {
        logger.logAndReport(QStringLiteral("Fetch failed: ") + error->localizedDescription());
        return {};
    }
    return records;
}

// Bound values per statement, well within what SQLite takes.
constexpr qsizetype objectIdsPerStatement = 500;

template<typename StoredRecord>
QList<StoredRecord> fetchObjectsCompact(const StoreContext &context, const QList<ObjectId> &objectIds,
                                        LibrarySharedValues<QString> &kept)
{
    QList<StoredRecord> records;
    for (qsizetype first = 0; first < objectIds.size(); first += objectIdsPerStatement)
        records.append(fetchCompact<StoredRecord>(context,
                                                  FetchRequest()
                                                      .whereObjectIdAmong(objectIds.mid(first, objectIdsPerStatement))
                                                      .sortedBy(QStringLiteral("createdAt"), false),
                                                  kept));
    // Each statement reads its rows newest first; across them, the order of the whole list.
    if (objectIds.size() > objectIdsPerStatement)
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord &left, const StoredRecord &right) {
            return left.createdAt > right.createdAt;
        });
    return records;
}

} // namespace

LibraryRecords LibraryRecords::fetchObjects(const StoreContext &context, const QList<ObjectId> &recentWordIds,
                                            const QList<ObjectId> &savedWordIds)
{
    LibrarySharedValues<QString> kept;
    LibraryRecords records;
    records.recentWords = fetchObjectsCompact<RecentWord>(context, recentWordIds, kept);
    records.savedWords = fetchObjectsCompact<Word>(context, savedWordIds, kept);
    return records;
}

LibraryRecords LibraryRecords::fetch(const StoreContext &context, std::optional<int> limit)
{
    FetchRequest newestFirst = FetchRequest().sortedBy(QStringLiteral("createdAt"), false);
    if (limit)
        newestFirst.limitedTo(*limit);
    LibrarySharedValues<QString> kept;
    LibraryRecords records;
    records.recentWords = fetchCompact<RecentWord>(context, newestFirst, kept);
    records.savedWords = fetchCompact<Word>(context, newestFirst, kept);
    return records;
}

bool LibraryRecords::holdsEveryRowWithin(int limit) const
{
    return recentWords.size() < limit && savedWords.size() < limit;
}

bool LibraryRecords::holdRewrites(const std::vector<PersistentStore::Change> &changes)
{
    return holdRewritesOf(recentWords, changes) && holdRewritesOf(savedWords, changes);
}

QSet<ObjectId> LibraryRecords::objectIds() const
{
    QSet<ObjectId> objectIds;
    for (const RecentWord &recentWord : recentWords)
        objectIds.insert(recentWord.objectId);
    for (const Word &word : savedWords)
        objectIds.insert(word.objectId);
    return objectIds;
}

std::optional<RecentWord> LibraryRecords::recentWord(ObjectId objectId) const
{
    return copyOf(findRecentWord(objectId));
}

std::optional<Word> LibraryRecords::savedWord(ObjectId objectId) const
{
    return copyOf(findSavedWord(objectId));
}

const RecentWord *LibraryRecords::findRecentWord(ObjectId objectId) const
{
    return find(recentWords, objectId);
}

const Word *LibraryRecords::findSavedWord(ObjectId objectId) const
{
    return find(savedWords, objectId);
}

} // namespace quillbox
