#include "Quillbox/store/WordImage.h"

#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {
enum Column { AuthorName, AuthorUrl, CreatedAt, Id, Source, ThumbUrl, ColumnCount };
} // namespace

const EntityDescription &WordImage::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("authorName"), ColumnType::Text},
                                                   {QStringLiteral("authorUrl"), ColumnType::Url},
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("source"), ColumnType::Text},
                                                   {QStringLiteral("thumbUrl"), ColumnType::Url},
                                               });
    return description;
}

WordImage WordImage::fromRecord(const Record &record)
{
    WordImage image;
    image.objectId = record.objectId();
    image.authorName = record.text(AuthorName);
    image.authorUrl = record.url(AuthorUrl);
    image.createdAt = record.date(CreatedAt);
    image.id = record.uuid(Id);
    image.source = record.text(Source);
    image.thumbUrl = record.url(ThumbUrl);
    return image;
}

Record WordImage::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setText(AuthorName, authorName);
    record.setUrl(AuthorUrl, authorUrl);
    record.setDate(CreatedAt, createdAt);
    record.setUuid(Id, id);
    record.setText(Source, source);
    record.setUrl(ThumbUrl, thumbUrl);
    return record;
}

} // namespace quillbox
