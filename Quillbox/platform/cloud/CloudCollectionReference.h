#pragma once

#include "Quillbox/platform/cloud/CloudQuery.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

class CloudDocumentReference;

// The address of one collection ("users", "users/<uid>/library"). Making one reads nothing.
class CloudCollectionReference
{
public:
    CloudCollectionReference() = default;
    explicit CloudCollectionReference(QStringList segments);

    CloudDocumentReference document(const QString &id) const;
    // The document this collection belongs to; none for a top-level collection.
    std::optional<CloudDocumentReference> parent() const;

    // Every document whose field equals the value.
    CloudQuery whereEqualTo(const QString &field, const CloudValue &value) const;
    // Every document of the collection.
    CloudQuery query() const;
    operator CloudQuery() const;

    QString collectionId() const;
    QString path() const;
    const QStringList &segments() const;
    // An odd number of segments, each a valid id.
    bool isValid() const;

    bool operator==(const CloudCollectionReference &other) const = default;

private:
    QStringList m_segments;
};

} // namespace quillbox
