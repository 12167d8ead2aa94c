/*
 * Builds addresses and queries from a list of path segments, without checking them; isValid() does
 * that on request. Collections and documents alternate along a path, so the parity of the segment
 * count tells which one it names.
 */
#include "Quillbox/platform/cloud/CloudCollectionReference.h"

#include "Quillbox/platform/cloud/CloudDocumentReference.h"

namespace quillbox {

CloudCollectionReference::CloudCollectionReference(QStringList segments)
    : m_segments(std::move(segments))
{
}

CloudDocumentReference CloudCollectionReference::document(const QString &id) const
{
    return CloudDocumentReference(m_segments + QStringList{id});
}

std::optional<CloudDocumentReference> CloudCollectionReference::parent() const
{
    // With "users/u1/library" the three segments lose the last and give the document "users/u1";
    // "users" has one segment and no parent.
    if (m_segments.size() < 3)
        return std::nullopt;
    return CloudDocumentReference(m_segments.mid(0, m_segments.size() - 1));
}

CloudQuery CloudCollectionReference::whereEqualTo(const QString &field, const CloudValue &value) const
{
    return CloudQuery(m_segments, CloudQuery::EqualityFilter{field, value});
}

CloudQuery CloudCollectionReference::query() const
{
    return CloudQuery(m_segments, std::nullopt);
}

CloudCollectionReference::operator CloudQuery() const
{
    return query();
}

QString CloudCollectionReference::collectionId() const
{
    return m_segments.isEmpty() ? QString() : m_segments.last();
}

QString CloudCollectionReference::path() const
{
    return m_segments.join(u'/');
}

const QStringList &CloudCollectionReference::segments() const
{
    return m_segments;
}

bool CloudCollectionReference::isValid() const
{
    // This also refuses a default-made reference, whose zero segments are an even number.
    if (m_segments.size() % 2 != 1)
        return false;
    for (const QString &segment : m_segments) {
        if (!isValidCloudId(segment))
            return false;
    }
    return true;
}

} // namespace quillbox
