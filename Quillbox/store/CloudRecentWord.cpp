/*
 * Converts a recent translation between the local record, cloud document fields and tag text. The
 * factories fill an empty value and toFields writes it out, all through inherited helpers, so the
 * handling of the fields themselves lies in the base type.
 */
#include "Quillbox/store/CloudRecentWord.h"

#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/UserTagsJSON.h"

namespace quillbox {

CloudRecentWord CloudRecentWord::fromRecentWord(const RecentWord &word, const std::optional<QString> &authorId,
                                                const std::optional<QDateTime> &deletedAt)
{
    CloudRecentWord cloud;
    cloud.takeLocal(word, authorId, deletedAt);
    return cloud;
}

CloudRecentWord CloudRecentWord::fromFields(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    CloudRecentWord cloud;
    // An error thrown while reading passes to the caller, who never receives a half-filled value.
    cloud.readShared(reader);
    return cloud;
}

CloudFields CloudRecentWord::toFields() const
{
    CloudFields fields;
    writeShared(fields, Absent::Omitted);
    return fields;
}

std::optional<QString> CloudRecentWord::userTagsJSON() const
{
    return UserTagsJSON::encode(userTags);
}

} // namespace quillbox
