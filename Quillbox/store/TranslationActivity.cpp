/*
 * Maps the hourly counter onto its stored columns and stamps new records. The table is given the
 * insert hook, and the hook asks the table for its column numbers.
 */
#include "Quillbox/store/TranslationActivity.h"

#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

const EntityTable<TranslationActivity> &TranslationActivity::table()
{
    static const EntityTable<TranslationActivity> table(
        {
            {"count", ColumnType::Scalar, &TranslationActivity::count},
            {"createdAt", ColumnType::Date, &TranslationActivity::createdAt},
            {"dayKey", ColumnType::Text, &TranslationActivity::dayKey},
            {"hour", ColumnType::Scalar, &TranslationActivity::hour},
            {"id", ColumnType::Uuid, &TranslationActivity::id},
            {"updatedAt", ColumnType::Date, &TranslationActivity::updatedAt},
        },
        &TranslationActivity::awakeFromInsert);
    return table;
}

// Sets just the id and the two dates; day, hour and count are left to the code that inserts. The
// static column numbers are looked up on the first call and reused.
void TranslationActivity::awakeFromInsert(Record &record, const QDateTime &now)
{
    static const int id = table().column("id");
    static const int createdAt = table().column("createdAt");
    static const int updatedAt = table().column("updatedAt");
    record.setUuid(id, QUuid::createUuid());
    record.setDate(createdAt, now);
    record.setDate(updatedAt, now);
}

} // namespace quillbox
