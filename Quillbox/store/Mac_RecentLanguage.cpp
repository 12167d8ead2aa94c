#include "Quillbox/store/Mac_RecentLanguage.h"

#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {
enum Column { Id, Weight, Name, Code, UpdatedAt, CreatedAt, ColumnCount };
} // namespace

Mac_RecentLanguage::Mac_RecentLanguage(QString name, QString code)
    : id(QUuid::createUuid())
    , weight(0)
    , name(std::move(name))
    , code(std::move(code))
    , updatedAt(QDateTime::currentDateTimeUtc())
    , createdAt(QDateTime::currentDateTimeUtc())
{
}

const EntityDescription &Mac_RecentLanguage::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("weight"), ColumnType::Scalar},
                                                   {QStringLiteral("name"), ColumnType::Text},
                                                   {QStringLiteral("code"), ColumnType::Text},
                                                   {QStringLiteral("updatedAt"), ColumnType::Date},
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                               });
    return description;
}

Mac_RecentLanguage Mac_RecentLanguage::fromRecord(const Record &record)
{
    Mac_RecentLanguage language;
    language.objectId = record.objectId();
    language.id = record.uuid(Id).value_or(QUuid());
    language.weight = qint32(record.scalar(Weight));
    language.name = record.text(Name).value_or(QString());
    language.code = record.text(Code).value_or(QString());
    language.updatedAt = record.date(UpdatedAt).value_or(QDateTime());
    language.createdAt = record.date(CreatedAt).value_or(QDateTime());
    return language;
}

Record Mac_RecentLanguage::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setUuid(Id, id);
    record.setScalar(Weight, weight);
    record.setText(Name, name);
    record.setText(Code, code);
    record.setDate(UpdatedAt, updatedAt);
    record.setDate(CreatedAt, createdAt);
    return record;
}

bool Mac_RecentLanguage::operator==(const Mac_RecentLanguage &other) const
{
    return id == other.id;
}

} // namespace quillbox
