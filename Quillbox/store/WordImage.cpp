/*
 * Builds, once on first use, the table that ties each stored column of an image record to its type
 * and member; objectId is not among the columns.
 */
#include "Quillbox/store/WordImage.h"

#include "Quillbox/platform/persistence/EntityTable.h"

namespace quillbox {

const EntityTable<WordImage> &WordImage::table()
{
    static const EntityTable<WordImage> table({
        {"authorName", ColumnType::Text, &WordImage::authorName},
        {"authorUrl", ColumnType::Url, &WordImage::authorUrl},
        {"createdAt", ColumnType::Date, &WordImage::createdAt},
        {"id", ColumnType::Uuid, &WordImage::id},
        {"source", ColumnType::Text, &WordImage::source},
        {"thumbUrl", ColumnType::Url, &WordImage::thumbUrl},
    });
    return table;
}

} // namespace quillbox
