#include "Quillbox/store/TranslationActivity.h"

#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {
enum Column { Count, CreatedAt, DayKey, Hour, Id, UpdatedAt, ColumnCount };
} // namespace

const EntityDescription &TranslationActivity::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("count"), ColumnType::Scalar},
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                                   {QStringLiteral("dayKey"), ColumnType::Text},
                                                   {QStringLiteral("hour"), ColumnType::Scalar},
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("updatedAt"), ColumnType::Date},
                                               },
                                               &TranslationActivity::awakeFromInsert);
    return description;
}

TranslationActivity TranslationActivity::fromRecord(const Record &record)
{
    TranslationActivity activity;
    activity.objectId = record.objectId();
    activity.count = qint32(record.scalar(Count));
    activity.createdAt = record.date(CreatedAt);
    activity.dayKey = record.text(DayKey);
    activity.hour = qint16(record.scalar(Hour));
    activity.id = record.uuid(Id);
    activity.updatedAt = record.date(UpdatedAt);
    return activity;
}

Record TranslationActivity::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setScalar(Count, count);
    record.setDate(CreatedAt, createdAt);
    record.setText(DayKey, dayKey);
    record.setScalar(Hour, hour);
    record.setUuid(Id, id);
    record.setDate(UpdatedAt, updatedAt);
    return record;
}

void TranslationActivity::awakeFromInsert(Record &record, const QDateTime &now)
{
    record.setUuid(Id, QUuid::createUuid());
    record.setDate(CreatedAt, now);
    record.setDate(UpdatedAt, now);
}

} // namespace quillbox
