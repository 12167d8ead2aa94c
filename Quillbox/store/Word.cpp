/*
 * Maps a saved word onto its stored columns and keeps its derived values in step. The table
 * carries two hooks: one fills the identity of an inserted record, the other refreshes the change
 * time and the translation key on save. Both work on the Record through column numbers, not on a
 * Word.
 */
#include "Quillbox/store/Word.h"

#include "Quillbox/core/TranslatedText.h"
#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

namespace {

// An updatedAt at most this old survives a save, so a burst of saves keeps one change time.
constexpr qint64 updatedAtSlackMs = 10'000;

} // namespace

const EntityTable<Word> &Word::table()
{
    static const EntityTable<Word> table(
        {
            {"checkedTimes", ColumnType::Integer, &Word::checkedTimes},
            {"createdAt", ColumnType::Date, &Word::createdAt},
            {"id", ColumnType::Uuid, &Word::id},
            {"lastCheckedAt", ColumnType::Date, &Word::lastCheckedAt},
            {"alternativesJSON", ColumnType::Text, &Word::alternativesJSON},
            {"pkey", ColumnType::Text, &Word::pkey},
            {"sourceCode", ColumnType::Text, &Word::sourceCode},
            {"sourceWord", ColumnType::Text, &Word::sourceWord},
            {"targetCode", ColumnType::Text, &Word::targetCode},
            {"targetWord", ColumnType::Text, &Word::targetWord},
            {"updatedAt", ColumnType::Date, &Word::updatedAt},
            {"userTagsJSON", ColumnType::Text, &Word::userTagsJSON},
            {"wordAnalysisJSON", ColumnType::Text, &Word::wordAnalysisJSON},
            {"image", ColumnType::Reference, &Word::image},
        },
        &Word::awakeFromInsert, &Word::willSave);
    return table;
}

// Fills gaps only, so a word that arrives with its own id and creation date keeps them.
void Word::awakeFromInsert(Record &record, const QDateTime &now)
{
    static const int id = table().column("id");
    static const int createdAt = table().column("createdAt");
    if (record.stored(id).isNull())
        record.setUuid(id, QUuid::createUuid());
    if (record.stored(createdAt).isNull())
        record.setDate(createdAt, now);
}

// The change time is handled before the texts are tested, so it is refreshed even for a word that
// lacks one of them.
void Word::willSave(Record &record, const QDateTime &now)
{
    static const int updatedAtColumn = table().column("updatedAt");
    static const int sourceCode = table().column("sourceCode");
    static const int sourceWordColumn = table().column("sourceWord");
    static const int targetCode = table().column("targetCode");
    static const int targetWordColumn = table().column("targetWord");
    static const int pkey = table().column("pkey");

    const std::optional<qint64> updatedAt = record.integer(updatedAtColumn);
    // Dates are compared as milliseconds since the epoch. An age of exactly 10000 ms keeps the old
    // time, 10001 replaces it; a time ahead of now gives a negative age and is kept too.
    if (!updatedAt || now.toMSecsSinceEpoch() - *updatedAt > updatedAtSlackMs)
        record.setDate(updatedAtColumn, now);

    const QString sourceWord = record.text(sourceWordColumn).value_or(QString());
    const QString targetWord = record.text(targetWordColumn).value_or(QString());
    // Missing and empty text count the same. Without both texts no key is formed, and whatever
    // pkey the record holds stays as it is.
    if (sourceWord.isEmpty() || targetWord.isEmpty())
        return;
    const QString key
        = TranslatedText::translationKey(record.text(sourceCode), sourceWord, record.text(targetCode), targetWord);
    // The key is written only when it differs, so saving a word whose texts and codes are
    // unchanged leaves the column alone.
    if (record.text(pkey) != key)
        record.setText(pkey, key);
}

} // namespace quillbox
