#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

struct RecentWord;

// One recent translation as it travels to and from a history (or legacy recent words) document.
// Identified by its id alone.
struct CloudRecentWord {
    std::optional<QUuid> id;
    std::optional<QDateTime> createdAt;
    std::optional<QString> sourceCode;
    std::optional<QString> sourceWord;
    std::optional<QString> targetCode;
    std::optional<QString> targetWord;
    // Set only in a document that marks a deleted recent word.
    std::optional<QDateTime> deletedAt;
    std::optional<QList<QString>> userTags;
    std::optional<QString> authorId;

    static CloudRecentWord fromRecentWord(const RecentWord &word, const std::optional<QString> &authorId,
                                          const std::optional<QDateTime> &deletedAt);
    // Throws CloudDocumentsError (Decoding) when a key holds a value of another type.
    static CloudRecentWord fromFields(const CloudFields &fields);
    // Every field only when present; nothing is ever written as null.
    CloudFields toFields() const;
    // The tags as JSON array text; none for absent or empty tags.
    std::optional<QString> userTagsJSON() const;

    bool operator==(const CloudRecentWord &other) const = default;
};

} // namespace quillbox
