#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

template<typename T>
class EntityTable;

// A saved translation of the library. Every attribute may be absent.
struct Word {
    static constexpr auto entityName = "Word";

    ObjectId objectId = 0;
    // Carried unchanged between the cloud and the store.
    std::optional<qint64> checkedTimes;
    std::optional<QDateTime> createdAt;
    std::optional<QUuid> id;
    std::optional<QDateTime> lastCheckedAt;
    std::optional<QString> alternativesJSON;
    // The translation key of the four texts; the merge key with the cloud library.
    std::optional<QString> pkey;
    std::optional<QString> sourceCode;
    std::optional<QString> sourceWord;
    std::optional<QString> targetCode;
    std::optional<QString> targetWord;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> userTagsJSON;
    std::optional<QString> wordAnalysisJSON;
    // The object id of its WordImage, the inverse of WordImage's word; nothing reads or sets it.
    std::optional<ObjectId> image;

    // The entity's columns, each with the member it keeps.
    static const EntityTable<Word> &table();

    // Insert hook: a missing id becomes a new UUID, then a missing createdAt becomes now.
    static void awakeFromInsert(Record &record, const QDateTime &now);
    // Save hook: refreshes an updatedAt that is missing or more than 10 s old, and keeps pkey
    // equal to the translation key while both texts are non-empty.
    static void willSave(Record &record, const QDateTime &now);

    bool operator==(const Word &other) const = default;
};

} // namespace quillbox
