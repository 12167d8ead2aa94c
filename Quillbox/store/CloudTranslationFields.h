#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"
#include "Quillbox/store/UserTagsJSON.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quillbox {

class CloudFieldReader;

// The fields a saved word and a recent word share in their cloud documents, under the same keys
// and read and written by the same rules.
struct CloudTranslationFields {
    std::optional<QUuid> id;
    std::optional<QDateTime> createdAt;
    std::optional<QString> sourceCode;
    std::optional<QString> sourceWord;
    std::optional<QString> targetCode;
    std::optional<QString> targetWord;
    // Set only in a document that marks a deleted word.
    std::optional<QDateTime> deletedAt;
    std::optional<QList<QString>> userTags;
    std::optional<QString> authorId;

    // How an absent id, createdAt or text is written: left out, or written as null.
    enum class Absent { Omitted, Null };

    bool operator==(const CloudTranslationFields &other) const = default;

protected:
    // Takes the shared attributes of a local record; tags come from its userTagsJSON.
    template<typename Local>
    void takeLocal(const Local &word, const std::optional<QString> &author, const std::optional<QDateTime> &deleted)
    {
        id = word.id;
        createdAt = word.createdAt;
        sourceCode = word.sourceCode;
        sourceWord = word.sourceWord;
        targetCode = word.targetCode;
        targetWord = word.targetWord;
        userTags = UserTagsJSON::decode(word.userTagsJSON);
        authorId = author;
        deletedAt = deleted;
    }
    // Throws CloudDocumentsError (Decoding) when a key holds a value of another type. An empty
    // tag array counts as present: the legacy "userTagsJSON" text is read only when it is absent.
    void readShared(const CloudFieldReader &reader);
    // userTags, authorId and deletedAt only when present; the legacy "userTagsJSON" is never written.
    void writeShared(CloudFields &fields, Absent absent) const;
};

} // namespace quillbox
