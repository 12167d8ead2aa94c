/*
 * Maps a used language to its columns, makes new records and compares them by id. The column names
 * must match the CREATE TABLE statement in RecentLanguageStore.cpp.
 */
#include "Quillbox/store/Mac_RecentLanguage.h"

#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

const EntityTable<Mac_RecentLanguage> &Mac_RecentLanguage::table()
{
    static const EntityTable<Mac_RecentLanguage> table({
        {"id", ColumnType::Uuid, &Mac_RecentLanguage::id},
        {"weight", ColumnType::Scalar, &Mac_RecentLanguage::weight},
        {"name", ColumnType::Text, &Mac_RecentLanguage::name},
        {"code", ColumnType::Text, &Mac_RecentLanguage::code},
        {"updatedAt", ColumnType::Date, &Mac_RecentLanguage::updatedAt},
        {"createdAt", ColumnType::Date, &Mac_RecentLanguage::createdAt},
    });
    return table;
}

Mac_RecentLanguage::Mac_RecentLanguage(QString name, QString code)
    : id(QUuid::createUuid())
    , weight(0)
    , name(std::move(name))
    , code(std::move(code))
    , updatedAt(QDateTime::currentDateTimeUtc())
    , createdAt(QDateTime::currentDateTimeUtc())
{
}

bool Mac_RecentLanguage::operator==(const Mac_RecentLanguage &other) const
{
    // Copies of one record with different weights or names still compare equal, so this cannot
    // show whether a record has changed.
    return id == other.id;
}

} // namespace quillbox
