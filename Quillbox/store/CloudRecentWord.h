#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"
#include "Quillbox/store/CloudTranslationFields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillbox {

struct RecentWord;

// One recent translation as it travels to and from a history (or legacy recent words) document.
// Identified by its id alone.
struct CloudRecentWord : CloudTranslationFields {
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
