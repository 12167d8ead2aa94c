#pragma once

#include "Quillbox/platform/cloud/CloudDocumentReference.h"
#include "Quillbox/platform/cloud/CloudValue.h"

#include <optional>

namespace quillbox {

// One document as read: its reference, whether it exists, and its fields when it does.
class CloudDocumentSnapshot
{
public:
    CloudDocumentSnapshot() = default;
    CloudDocumentSnapshot(CloudDocumentReference reference, std::optional<CloudFields> fields);

    const CloudDocumentReference &reference() const;
    QString documentId() const;
    bool exists() const;
    // None when the document does not exist.
    const std::optional<CloudFields> &data() const;
    // The fields, empty when the document does not exist.
    CloudFields fields() const;

    bool operator==(const CloudDocumentSnapshot &other) const = default;

private:
    CloudDocumentReference m_reference;
    std::optional<CloudFields> m_fields;
};

// The documents a collection read or query found, in order.
struct CloudQuerySnapshot {
    QList<CloudDocumentSnapshot> documents;
    bool operator==(const CloudQuerySnapshot &other) const = default;
};

} // namespace quillbox
