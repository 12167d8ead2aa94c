#include "Quillbox/store/RecentWord.h"

#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {
enum Column { CreatedAt, Id, SourceCode, SourceWord, TargetCode, TargetWord, UserTagsJSON, ColumnCount };
} // namespace

const EntityDescription &RecentWord::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("sourceCode"), ColumnType::Text},
                                                   {QStringLiteral("sourceWord"), ColumnType::Text},
                                                   {QStringLiteral("targetCode"), ColumnType::Text},
                                                   {QStringLiteral("targetWord"), ColumnType::Text},
                                                   {QStringLiteral("userTagsJSON"), ColumnType::Text},
                                               },
                                               &RecentWord::awakeFromInsert);
    return description;
}

RecentWord RecentWord::fromRecord(const Record &record)
{
    RecentWord word;
    word.objectId = record.objectId();
    word.createdAt = record.date(CreatedAt);
    word.id = record.uuid(Id);
    word.sourceCode = record.text(SourceCode);
    word.sourceWord = record.text(SourceWord);
    word.targetCode = record.text(TargetCode);
    word.targetWord = record.text(TargetWord);
    word.userTagsJSON = record.text(UserTagsJSON);
    return word;
}

Record RecentWord::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setDate(CreatedAt, createdAt);
    record.setUuid(Id, id);
    record.setText(SourceCode, sourceCode);
    record.setText(SourceWord, sourceWord);
    record.setText(TargetCode, targetCode);
    record.setText(TargetWord, targetWord);
    record.setText(UserTagsJSON, userTagsJSON);
    return record;
}

void RecentWord::awakeFromInsert(Record &record, const QDateTime &now)
{
    record.setUuid(Id, QUuid::createUuid());
    record.setDate(CreatedAt, now);
}

} // namespace quillbox
