#include "Quillbox/library/LibraryRecords.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/store/WordController.h"

#include <algorithm>

namespace quillbox {

namespace {

template<typename T>
std::optional<T> find(const QList<T> &records, ObjectId objectId)
{
    const auto found
        = std::find_if(records.begin(), records.end(), [&](const T &record) { return record.objectId == objectId; });
    if (found == records.end())
        return std::nullopt;
    return *found;
}

} // namespace

LibraryRecords LibraryRecords::fetch(const StoreContext &context)
{
    static const Logger logger(QStringLiteral("Library"));
    const FetchRequest newestFirst = FetchRequest().sortedBy(QStringLiteral("createdAt"), false);
    return {WordController::fetchObjects<RecentWord>(context, newestFirst, logger),
            WordController::fetchObjects<Word>(context, newestFirst, logger)};
}

std::optional<RecentWord> LibraryRecords::recentWord(ObjectId objectId) const
{
    return find(recentWords, objectId);
}

std::optional<Word> LibraryRecords::savedWord(ObjectId objectId) const
{
    return find(savedWords, objectId);
}

} // namespace quillbox
