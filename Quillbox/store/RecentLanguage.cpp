/*
 * Gives the persistence layer the layout of this entity, pairing each column name with its type
 * and the member that holds it; the table is built once, at the first call.
 */
#include "Quillbox/store/RecentLanguage.h"

#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

const EntityTable<RecentLanguage> &RecentLanguage::table()
{
    static const EntityTable<RecentLanguage> table({
        {"code", ColumnType::Text, &RecentLanguage::code},
        {"createdAt", ColumnType::Date, &RecentLanguage::createdAt},
        {"id", ColumnType::Uuid, &RecentLanguage::id},
        {"name", ColumnType::Text, &RecentLanguage::name},
        {"updatedAt", ColumnType::Date, &RecentLanguage::updatedAt},
        {"weight", ColumnType::Scalar, &RecentLanguage::weight},
    });
    return table;
}

} // namespace quillbox
