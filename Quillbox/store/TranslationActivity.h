#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

template<typename T>
class EntityTable;

// The count of translations in one local hour of one local day.
struct TranslationActivity {
    static constexpr auto entityName = "TranslationActivity";

    ObjectId objectId = 0;
    qint32 count = 0;
    std::optional<QDateTime> createdAt;
    // The local day as "yyyy-MM-dd".
    std::optional<QString> dayKey;
    // 0 to 23.
    qint16 hour = 0;
    std::optional<QUuid> id;
    std::optional<QDateTime> updatedAt;

    // The entity's columns, each with the member it keeps.
    static const EntityTable<TranslationActivity> &table();

    // Insert hook: a new id, and createdAt and updatedAt both the one current date.
    static void awakeFromInsert(Record &record, const QDateTime &now);

    bool operator==(const TranslationActivity &other) const = default;
};

} // namespace quillbox
