#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace quillbox {

template<typename T>
class EntityTable;

// An image record of a saved word. Part of the model only: no code reads or writes it, and
// the wipe of user data leaves it alone. Its word is the Word whose image names this row.
struct WordImage {
    static constexpr auto entityName = "WordImage";

    ObjectId objectId = 0;
    std::optional<QString> authorName;
    std::optional<QUrl> authorUrl;
    std::optional<QDateTime> createdAt;
    std::optional<QUuid> id;
    std::optional<QString> source;
    std::optional<QUrl> thumbUrl;

    // The entity's columns, each with the member it keeps.
    static const EntityTable<WordImage> &table();

    bool operator==(const WordImage &other) const = default;
};

} // namespace quillbox
