/*
 * Mirrors the collection address for documents: adding a name gives a collection below, dropping
 * the last id gives the collection around it. Neither step validates, so a bad id travels along
 * until isValid() is asked.
 */
#include "Quillbox/platform/cloud/CloudDocumentReference.h"

#include "Quillbox/platform/cloud/CloudCollectionReference.h"

namespace quillbox {

CloudDocumentReference::CloudDocumentReference(QStringList segments)
    : m_segments(std::move(segments))
{
}

CloudCollectionReference CloudDocumentReference::collection(const QString &name) const
{
    return CloudCollectionReference(m_segments + QStringList{name});
}

CloudCollectionReference CloudDocumentReference::parent() const
{
    return CloudCollectionReference(m_segments.mid(0, m_segments.size() - 1));
}

QString CloudDocumentReference::documentId() const
{
    return m_segments.isEmpty() ? QString() : m_segments.last();
}

QString CloudDocumentReference::path() const
{
    return m_segments.join(u'/');
}

const QStringList &CloudDocumentReference::segments() const
{
    return m_segments;
}

bool CloudDocumentReference::isValid() const
{
    // Zero is even too, so the empty path needs its own test.
    if (m_segments.isEmpty() || m_segments.size() % 2 != 0)
        return false;
    for (const QString &segment : m_segments) {
        if (!isValidCloudId(segment))
            return false;
    }
    return true;
}

bool isValidCloudId(const QString &id)
{
    // A "/" inside an id would read as two segments once path() joins them.
    return !id.isEmpty() && !id.contains(u'/') && id != QLatin1String(".") && id != QLatin1String("..");
}

} // namespace quillbox
