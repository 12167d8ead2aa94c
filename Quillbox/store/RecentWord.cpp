/*
 * Describes the recent word entity to the persistence layer: its columns, and a hook that fills in
 * the id and creation date of a new record.
 */
#include "Quillbox/store/RecentWord.h"

#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

const EntityTable<RecentWord> &RecentWord::table()
{
    static const EntityTable<RecentWord> table(
        {
            {"createdAt", ColumnType::Date, &RecentWord::createdAt},
            {"id", ColumnType::Uuid, &RecentWord::id},
            {"sourceCode", ColumnType::Text, &RecentWord::sourceCode},
            {"sourceWord", ColumnType::Text, &RecentWord::sourceWord},
            {"targetCode", ColumnType::Text, &RecentWord::targetCode},
            {"targetWord", ColumnType::Text, &RecentWord::targetWord},
            {"userTagsJSON", ColumnType::Text, &RecentWord::userTagsJSON},
        },
        &RecentWord::awakeFromInsert);
    return table;
}

void RecentWord::awakeFromInsert(Record &record, const QDateTime &now)
{
    // Positions are looked up by name once, at the hook's first run. That must come after table()
    // has finished building, since re-entering the initialisation of its static would be
    // undefined.
    static const int id = table().column("id");
    static const int createdAt = table().column("createdAt");
    record.setUuid(id, QUuid::createUuid());
    record.setDate(createdAt, now);
}

} // namespace quillbox
