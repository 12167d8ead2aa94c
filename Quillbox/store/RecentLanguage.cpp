#include "Quillbox/store/RecentLanguage.h"

#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {
enum Column { Code, CreatedAt, Id, Name, UpdatedAt, Weight, ColumnCount };
} // namespace

const EntityDescription &RecentLanguage::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("code"), ColumnType::Text},
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("name"), ColumnType::Text},
                                                   {QStringLiteral("updatedAt"), ColumnType::Date},
                                                   {QStringLiteral("weight"), ColumnType::Scalar},
                                               });
    return description;
}

RecentLanguage RecentLanguage::fromRecord(const Record &record)
{
    RecentLanguage language;
    language.objectId = record.objectId();
    language.code = record.text(Code);
    language.createdAt = record.date(CreatedAt);
    language.id = record.uuid(Id);
    language.name = record.text(Name);
    language.updatedAt = record.date(UpdatedAt);
    language.weight = qint32(record.scalar(Weight));
    return language;
}

Record RecentLanguage::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setText(Code, code);
    record.setDate(CreatedAt, createdAt);
    record.setUuid(Id, id);
    record.setText(Name, name);
    record.setDate(UpdatedAt, updatedAt);
    record.setScalar(Weight, weight);
    return record;
}

} // namespace quillbox
