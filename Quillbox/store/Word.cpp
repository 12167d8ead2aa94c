#include "Quillbox/store/Word.h"

#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/platform/persistence/EntityDescription.h"

namespace quillbox {

namespace {

enum Column {
    CheckedTimes,
    CreatedAt,
    Id,
    LastCheckedAt,
    AlternativesJSON,
    Pkey,
    SourceCode,
    SourceWord,
    TargetCode,
    TargetWord,
    UpdatedAt,
    UserTagsJSON,
    WordAnalysisJSON,
    Image,
    ColumnCount,
};

// An updatedAt at most this old survives a save, so a burst of saves keeps one change time.
constexpr qint64 updatedAtSlackMs = 10'000;

} // namespace

const EntityDescription &Word::entity()
{
    static const EntityDescription description(QString::fromLatin1(entityName),
                                               {
                                                   {QStringLiteral("checkedTimes"), ColumnType::Integer},
                                                   {QStringLiteral("createdAt"), ColumnType::Date},
                                                   {QStringLiteral("id"), ColumnType::Uuid},
                                                   {QStringLiteral("lastCheckedAt"), ColumnType::Date},
                                                   {QStringLiteral("alternativesJSON"), ColumnType::Text},
                                                   {QStringLiteral("pkey"), ColumnType::Text},
                                                   {QStringLiteral("sourceCode"), ColumnType::Text},
                                                   {QStringLiteral("sourceWord"), ColumnType::Text},
                                                   {QStringLiteral("targetCode"), ColumnType::Text},
                                                   {QStringLiteral("targetWord"), ColumnType::Text},
                                                   {QStringLiteral("updatedAt"), ColumnType::Date},
                                                   {QStringLiteral("userTagsJSON"), ColumnType::Text},
                                                   {QStringLiteral("wordAnalysisJSON"), ColumnType::Text},
                                                   {QStringLiteral("image"), ColumnType::Reference},
                                               },
                                               &Word::awakeFromInsert, &Word::willSave);
    return description;
}

Word Word::fromRecord(const Record &record)
{
    Word word;
    word.objectId = record.objectId();
    word.checkedTimes = record.integer(CheckedTimes);
    word.createdAt = record.date(CreatedAt);
    word.id = record.uuid(Id);
    word.lastCheckedAt = record.date(LastCheckedAt);
    word.alternativesJSON = record.text(AlternativesJSON);
    word.pkey = record.text(Pkey);
    word.sourceCode = record.text(SourceCode);
    word.sourceWord = record.text(SourceWord);
    word.targetCode = record.text(TargetCode);
    word.targetWord = record.text(TargetWord);
    word.updatedAt = record.date(UpdatedAt);
    word.userTagsJSON = record.text(UserTagsJSON);
    word.wordAnalysisJSON = record.text(WordAnalysisJSON);
    word.image = record.integer(Image);
    return word;
}

Record Word::toRecord() const
{
    Record record(ColumnCount);
    record.setObjectId(objectId);
    record.setInteger(CheckedTimes, checkedTimes);
    record.setDate(CreatedAt, createdAt);
    record.setUuid(Id, id);
    record.setDate(LastCheckedAt, lastCheckedAt);
    record.setText(AlternativesJSON, alternativesJSON);
    record.setText(Pkey, pkey);
    record.setText(SourceCode, sourceCode);
    record.setText(SourceWord, sourceWord);
    record.setText(TargetCode, targetCode);
    record.setText(TargetWord, targetWord);
    record.setDate(UpdatedAt, updatedAt);
    record.setText(UserTagsJSON, userTagsJSON);
    record.setText(WordAnalysisJSON, wordAnalysisJSON);
    record.setInteger(Image, image);
    return record;
}

void Word::awakeFromInsert(Record &record, const QDateTime &now)
{
    if (record.stored(Id).isNull())
        record.setUuid(Id, QUuid::createUuid());
    if (record.stored(CreatedAt).isNull())
        record.setDate(CreatedAt, now);
}

void Word::willSave(Record &record, const QDateTime &now)
{
    const std::optional<qint64> updatedAt = record.integer(UpdatedAt);
    if (!updatedAt || now.toMSecsSinceEpoch() - *updatedAt > updatedAtSlackMs)
        record.setDate(UpdatedAt, now);

    const QString sourceWord = record.text(SourceWord).value_or(QString());
    const QString targetWord = record.text(TargetWord).value_or(QString());
    if (sourceWord.isEmpty() || targetWord.isEmpty())
        return;
    const QString key
        = TranslatedText::translationKey(record.text(SourceCode), sourceWord, record.text(TargetCode), targetWord);
    if (record.text(Pkey) != key)
        record.setText(Pkey, key);
}

} // namespace quillbox
