/*
 * Moves the fields common to both kinds of cloud word between a document's field map and the
 * optional members. Reading leaves a missing key as an empty optional. Writing adds to a map the
 * caller supplies, and the caller's Absent choice settles what becomes of empty members.
 */
#include "Quillbox/store/CloudTranslationFields.h"

#include "Quillbox/platform/cloud/CloudFieldReader.h"
#include "Quillbox/platform/persistence/Record.h"

namespace quillbox {

void CloudTranslationFields::readShared(const CloudFieldReader &reader)
{
    id = reader.optionalUuid(QStringLiteral("id"));
    createdAt = reader.optionalDate(QStringLiteral("createdAt"));
    sourceCode = reader.optionalString(QStringLiteral("sourceCode"));
    sourceWord = reader.optionalString(QStringLiteral("sourceWord"));
    targetCode = reader.optionalString(QStringLiteral("targetCode"));
    targetWord = reader.optionalString(QStringLiteral("targetWord"));
    authorId = reader.optionalString(QStringLiteral("authorId"));
    deletedAt = reader.optionalDate(QStringLiteral("deletedAt"));
    userTags = reader.optionalStringList(QStringLiteral("userTags"));
    if (!userTags)
        userTags = UserTagsJSON::decode(reader.optionalString(QStringLiteral("userTagsJSON")));
}

void CloudTranslationFields::writeShared(CloudFields &fields, Absent absent) const
{
    const auto put = [&](const char *key, bool present, CloudValue value) {
        if (present || absent == Absent::Null)
            fields.insert(QString::fromLatin1(key), std::move(value));
    };
    // The value argument is evaluated even when put discards it, so the optional is tested here
    // before it is dereferenced.
    put("id", id.has_value(), id ? CloudValue(Record::uuidText(*id)) : CloudValue());
    put("createdAt", createdAt.has_value(), createdAt ? CloudValue::timestamp(*createdAt) : CloudValue());
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"sourceCode", &sourceCode},
        {"sourceWord", &sourceWord},
        {"targetCode", &targetCode},
        {"targetWord", &targetWord},
    };
    for (const auto &[key, value] : texts)
        put(key, value->has_value(), CloudValue::optional(*value));
    // These last three fields ignore the Absent choice and never become null. In a merge write a
    // key left out keeps what the document already holds, whereas a null would replace it.
    if (userTags)
        fields.insert(QStringLiteral("userTags"), CloudValue::stringList(*userTags));
    if (authorId)
        fields.insert(QStringLiteral("authorId"), *authorId);
    if (deletedAt)
        fields.insert(QStringLiteral("deletedAt"), CloudValue::timestamp(*deletedAt));
}

} // namespace quillbox
