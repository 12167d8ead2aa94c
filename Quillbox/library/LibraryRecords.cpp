/*
 * Fetches the recent and the saved words, newest first, and carries store changes into the fetched
 * lists in place. apply answers false when a change cannot be carried over without a new fetch,
 * such as an insertion or a changed date. By then some rows may already be removed or rewritten,
 * so after false the lists have to be fetched again.
 */
#include "Quillbox/library/LibraryRecords.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/library/LibrarySharedValues.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/WordController.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quillbox {

namespace {

template<typename T>
const T *find(const QList<T> &records, ObjectId objectId)
{
    // A linear search; the pointer leads into the list and holds only until the list changes.
    const auto found
        = std::find_if(records.begin(), records.end(), [&](const T &record) { return record.objectId == objectId; });
    return found == records.end() ? nullptr : &*found;
}

template<typename T>
std::optional<T> copyOf(const T *record)
{
    return record ? std::optional<T>(*record) : std::nullopt;
}

// Whether the library lists the two versions of a row alike: the same texts, codes, key and id.
bool listsAlike(const RecentWord &left, const RecentWord &right)
{
    // The date is not compared, because applyTo gives up on a changed date before it gets here.
    return left.id == right.id && left.sourceWord == right.sourceWord && left.sourceCode == right.sourceCode
        && left.targetWord == right.targetWord && left.targetCode == right.targetCode;
}

// Tags, analysis and alternatives are not compared, so a change to these alone leaves
// keptEveryPlace as it is.
bool listsAlike(const Word &left, const Word &right)
{
    return left.id == right.id && left.pkey == right.pkey && left.sourceWord == right.sourceWord
        && left.sourceCode == right.sourceCode && left.targetWord == right.targetWord
        && left.targetCode == right.targetCode;
}

// Changes and deletions keep every other row where it is; an insertion or a new date may move a row.
template<typename T>
bool applyTo(QList<T> &records, const std::vector<PersistentStore::Change> &changes, LibraryRecords::Rewrites *rewrites)
{
    using Kind = PersistentStore::Change::Kind;
    // Holds pointers into the changes, which outlive this call. A later update of the same row
    // replaces an earlier one.
    QHash<ObjectId, const Record *> updated;
    QSet<ObjectId> deleted;
    for (const PersistentStore::Change &change : changes) {
        // The same changes are run over both lists, so each run skips the rows of other tables.
        if (change.entity != &T::table().description())
            continue;
        switch (change.kind) {
        case Kind::Insert:
            return false;
        case Kind::Update:
            updated.insert(change.record.objectId(), &change.record);
            break;
        case Kind::Delete:
            deleted.insert(change.record.objectId());
            break;
        }
    }
    if (updated.isEmpty() && deleted.isEmpty())
        return true;
    const qsizetype removed
        = deleted.isEmpty() ? 0 : records.removeIf([&](const T &record) { return deleted.contains(record.objectId); });
    // A deleted row that the list does not hold, for instance one beyond a fetch limit, means the
    // list cannot be brought up to date from the changes alone.
    if (removed != deleted.size())
        return false;
    // A removed row shifts those after it.
    if (rewrites && removed > 0)
        rewrites->keptEveryPlace = false;
    qsizetype changed = 0;
    for (T &record : records) {
        const auto found = updated.constFind(record.objectId);
        if (found == updated.constEnd())
            continue;
        T stored = T::table().read(**found);
        if (stored.createdAt != record.createdAt)
            return false;
        if (rewrites) {
            rewrites->objectIds.insert(record.objectId);
            // Has to compare before the old version is overwritten below.
            if (!listsAlike(stored, record))
                rewrites->keptEveryPlace = false;
        }
        record = std::move(stored);
        ++changed;
    }
    // Every updated row must have been found: three updates with two rows held give false. So does
    // a row both updated and deleted, since it was removed before this loop.
    return changed == updated.size();
}

// The language codes and the tag texts of a large library repeat over and over: each record is
// given the one copy of each, instead of a copy of its own.
template<typename StoredRecord>
void shareRepeatedTexts(QList<StoredRecord> &records, LibrarySharedValues<QString> &kept)
{
    // A missing text stays missing and does not become an empty one.
    const auto share = [&kept](std::optional<QString> &text) {
        if (text)
            text = kept.shared(*text);
    };
    for (StoredRecord &record : records) {
        share(record.sourceCode);
        share(record.targetCode);
        share(record.userTagsJSON);
    }
}

} // namespace

LibraryRecords LibraryRecords::fetch(const StoreContext &context, std::optional<int> limit)
{
    static const Logger logger(QStringLiteral("Library"));
    FetchRequest newestFirst = FetchRequest().sortedBy(QStringLiteral("createdAt"), false);
    // The limit holds for each of the two fetches, not for their sum.
    if (limit)
        newestFirst.limitedTo(*limit);
    LibraryRecords records{WordController::fetchObjects<RecentWord>(context, newestFirst, logger),
                           WordController::fetchObjects<Word>(context, newestFirst, logger)};
    // One pool serves both lists, so a code used in both is kept once. The pool can end with this
    // function, because each QString holds its own reference to the shared data.
    LibrarySharedValues<QString> kept;
    shareRepeatedTexts(records.recentWords, kept);
    shareRepeatedTexts(records.savedWords, kept);
    return records;
}

bool LibraryRecords::holdsEveryRowWithin(int limit) const
{
    // Strictly less, because a fetch that returned exactly the limit may have been cut off: with a
    // limit of 100, 99 rows are known to be all and 100 are not.
    return recentWords.size() < limit && savedWords.size() < limit;
}

bool LibraryRecords::apply(const std::vector<PersistentStore::Change> &changes, Rewrites *rewrites)
{
    // When the recent words fail, the saved words are left untouched and the rewrites cover only
    // what was reached.
    return applyTo(recentWords, changes, rewrites) && applyTo(savedWords, changes, rewrites);
}

std::optional<RecentWord> LibraryRecords::recentWord(ObjectId objectId) const
{
    // A copy stays valid when apply later rewrites the list, unlike the pointer from
    // findRecentWord.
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
