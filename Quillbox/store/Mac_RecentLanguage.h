#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace quillbox {

class EntityDescription;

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

    static const EntityDescription &entity();
    static Mac_RecentLanguage fromRecord(const Record &record);
    Record toRecord() const;

    // The same stored record.
    bool operator==(const Mac_RecentLanguage &other) const;
};

} // namespace quillbox
