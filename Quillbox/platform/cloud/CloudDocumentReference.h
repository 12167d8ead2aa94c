#pragma once

#include <QString>
#include <QStringList>

namespace quillbox {

class CloudCollectionReference;

// The address of one document: collection and document ids in turn ("users/<uid>/library/<id>").
// Making a reference reads nothing; an invalid one is refused by the operation that gets it.
class CloudDocumentReference
{
public:
    CloudDocumentReference() = default;
    explicit CloudDocumentReference(QStringList segments);

    CloudCollectionReference collection(const QString &name) const;
    CloudCollectionReference parent() const;

    QString documentId() const;
    QString path() const;
    const QStringList &segments() const;
    // An even, non-zero number of segments, each a valid id.
    bool isValid() const;

    bool operator==(const CloudDocumentReference &other) const = default;

private:
    QStringList m_segments;
};

// Non-empty, without "/", and neither "." nor "..".
bool isValidCloudId(const QString &id);

} // namespace quillbox
