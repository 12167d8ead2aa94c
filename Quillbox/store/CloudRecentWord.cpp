#include "Quillbox/store/CloudRecentWord.h"

#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/UserTagsJSON.h"

namespace quillbox {

CloudRecentWord CloudRecentWord::fromRecentWord(const RecentWord &word, const std::optional<QString> &authorId,
                                                const std::optional<QDateTime> &deletedAt)
{
    CloudRecentWord cloud;
    cloud.id = word.id;
    cloud.createdAt = word.createdAt;
    cloud.sourceCode = word.sourceCode;
    cloud.sourceWord = word.sourceWord;
    cloud.targetCode = word.targetCode;
    cloud.targetWord = word.targetWord;
    cloud.userTags = UserTagsJSON::decode(word.userTagsJSON);
    cloud.authorId = authorId;
    cloud.deletedAt = deletedAt;
    return cloud;
}

CloudRecentWord CloudRecentWord::fromFields(const CloudFields &fields)
{
    const CloudFieldReader reader(fields);
    CloudRecentWord cloud;
    cloud.id = reader.optionalUuid(QStringLiteral("id"));
    cloud.createdAt = reader.optionalDate(QStringLiteral("createdAt"));
    cloud.sourceCode = reader.optionalString(QStringLiteral("sourceCode"));
    cloud.sourceWord = reader.optionalString(QStringLiteral("sourceWord"));
    cloud.targetCode = reader.optionalString(QStringLiteral("targetCode"));
    cloud.targetWord = reader.optionalString(QStringLiteral("targetWord"));
    cloud.authorId = reader.optionalString(QStringLiteral("authorId"));
    cloud.deletedAt = reader.optionalDate(QStringLiteral("deletedAt"));
    cloud.userTags = reader.optionalStringList(QStringLiteral("userTags"));
    if (!cloud.userTags)
        cloud.userTags = UserTagsJSON::decode(reader.optionalString(QStringLiteral("userTagsJSON")));
    return cloud;
}

CloudFields CloudRecentWord::toFields() const
{
    CloudFields fields;
    if (id)
        fields.insert(QStringLiteral("id"), Record::uuidText(*id));
    if (createdAt)
        fields.insert(QStringLiteral("createdAt"), CloudValue::timestamp(*createdAt));
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"sourceCode", &sourceCode}, {"sourceWord", &sourceWord}, {"targetCode", &targetCode},
        {"targetWord", &targetWord}, {"authorId", &authorId},
    };
    for (const auto &[key, value] : texts) {
        if (*value)
            fields.insert(QString::fromLatin1(key), **value);
    }
    if (deletedAt)
        fields.insert(QStringLiteral("deletedAt"), CloudValue::timestamp(*deletedAt));
    if (userTags)
        fields.insert(QStringLiteral("userTags"), CloudValue::stringList(*userTags));
    return fields;
}

std::optional<QString> CloudRecentWord::userTagsJSON() const
{
    return UserTagsJSON::encode(userTags);
}

} // namespace quillbox
