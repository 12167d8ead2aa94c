#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace quillbox {

template<typename T>
class EntityTable;

// A language the user translated from or to, with the number of such uses.
struct Mac_RecentLanguage {
    static constexpr auto entityName = "Mac_RecentLanguage";

    ObjectId objectId = 0;
    QUuid id;
    qint32 weight = 0;
    // The display name when the record was made; never refreshed.
    QString name;
    QString code;
    QDateTime updatedAt;
    QDateTime createdAt;

    Mac_RecentLanguage() = default;
    // A new record: fresh id, weight 0, both dates now (read one after the other).
    Mac_RecentLanguage(QString name, QString code);

    // The entity's columns, each with the member it keeps.
    static const EntityTable<Mac_RecentLanguage> &table();

    // The same stored record.
    bool operator==(const Mac_RecentLanguage &other) const;
};

} // namespace quillbox
