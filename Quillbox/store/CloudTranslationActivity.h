#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillbox {

// The cloud counter of one local day and hour, users/{uid}/translationActivity/{dayKey}_{hour}.
// Only ever read: the counter documents are written field by field.
struct CloudTranslationActivity {
    // The local day, "yyyy-MM-dd".
    QString dayKey;
    qint64 hour = 0;
    qint64 count = 0;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // dayKey, hour and count are required; throws CloudDocumentsError (Decoding) without them
    // or when a key holds a value of another type.
    static CloudTranslationActivity fromFields(const CloudFields &fields);

    bool operator==(const CloudTranslationActivity &other) const = default;
};

} // namespace quillbox
