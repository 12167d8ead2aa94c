#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

template<typename T>
class EntityTable;

// Part of the model only: the recently used languages live in a store of their own
// (RecentLanguageStore). The wipe of user data leaves these rows alone.
struct RecentLanguage {
    static constexpr auto entityName = "RecentLanguage";

    ObjectId objectId = 0;
    std::optional<QString> code;
    std::optional<QDateTime> createdAt;
    std::optional<QUuid> id;
    std::optional<QString> name;
    std::optional<QDateTime> updatedAt;
    qint32 weight = 0;

    // The entity's columns, each with the member it keeps.
    static const EntityTable<RecentLanguage> &table();

    bool operator==(const RecentLanguage &other) const = default;
};

} // namespace quillbox
