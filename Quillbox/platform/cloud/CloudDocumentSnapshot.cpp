/*
 * Pairs a reference with optional fields, and that optional alone decides whether the document
 * exists. A document that exists without fields is therefore distinct from a missing one.
 */
#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"

namespace quillbox {

CloudDocumentSnapshot::CloudDocumentSnapshot(CloudDocumentReference reference, std::optional<CloudFields> fields)
    : m_reference(std::move(reference))
    , m_fields(std::move(fields))
{
}

const CloudDocumentReference &CloudDocumentSnapshot::reference() const
{
    return m_reference;
}

QString CloudDocumentSnapshot::documentId() const
{
    return m_reference.documentId();
}

bool CloudDocumentSnapshot::exists() const
{
    return m_fields.has_value();
}

const std::optional<CloudFields> &CloudDocumentSnapshot::data() const
{
    return m_fields;
}

// Here a missing document and an empty one look alike; use exists() or data() to tell them apart.
CloudFields CloudDocumentSnapshot::fields() const
{
    return m_fields.value_or(CloudFields());
}

} // namespace quillbox
