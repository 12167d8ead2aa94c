#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"
#include "Quillbox/store/CloudTranslationFields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillbox {

struct Word;

// One saved word as it travels to and from a library (or legacy words) document.
struct CloudWord : CloudTranslationFields {
    // The merge key with the local words: the translation key of the four texts.
    QString pkey;
    std::optional<QDateTime> lastCheckedAt;
    std::optional<qint64> checkedTimes;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> wordAnalysisJSON;
    std::optional<QString> alternativesJSON;

    // pkey is built anew from the four texts, not copied; tags come from userTagsJSON.
    static CloudWord fromWord(const Word &word, const std::optional<QString> &authorId,
                              const std::optional<QDateTime> &deletedAt);
    // Throws CloudDocumentsError (Decoding) when a key holds a value of another type.
    static CloudWord fromFields(const CloudFields &fields);
    // The fields of a merge write: the plain fields always, as null when absent; the structured
    // analysis and alternatives only when their text reads; authorId and deletedAt when present.
    // The legacy "...JSON" keys are never written.
    CloudFields toFields() const;

    bool operator==(const CloudWord &other) const = default;
};

} // namespace quillbox
