#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

template<typename T>
class EntityTable;

// A recent translation of the history. Every attribute may be absent.
struct RecentWord {
    static constexpr auto entityName = "RecentWord";

    ObjectId objectId = 0;
    std::optional<QDateTime> createdAt;
    // Identity and cloud document id.
    std::optional<QUuid> id;
    std::optional<QString> sourceCode;
    std::optional<QString> sourceWord;
    std::optional<QString> targetCode;
    std::optional<QString> targetWord;
    std::optional<QString> userTagsJSON;

    // The entity's columns, each with the member it keeps.
    static const EntityTable<RecentWord> &table();

    // Insert hook: always a new id and createdAt = now.
    static void awakeFromInsert(Record &record, const QDateTime &now);

    bool operator==(const RecentWord &other) const = default;
};

} // namespace quillbox
