#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

class EntityDescription;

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

    static const EntityDescription &entity();
    static RecentLanguage fromRecord(const Record &record);
    Record toRecord() const;

    bool operator==(const RecentLanguage &other) const = default;
};

} // namespace quillbox
