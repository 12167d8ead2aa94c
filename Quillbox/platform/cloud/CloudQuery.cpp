/*
 * Describes a read of one collection and tests documents against it without touching the database.
 * isInCollection() looks only at the path and matches() only at the fields, so a full test needs
 * both.
 */
#include "Quillbox/platform/cloud/CloudQuery.h"

namespace quillbox {

CloudQuery::CloudQuery(QStringList collectionSegments, std::optional<EqualityFilter> filter)
    : m_collection(std::move(collectionSegments))
    , m_filter(std::move(filter))
{
}

const QStringList &CloudQuery::collectionSegments() const
{
    return m_collection;
}

QString CloudQuery::collectionPath() const
{
    return m_collection.join(u'/');
}

const std::optional<CloudQuery::EqualityFilter> &CloudQuery::filter() const
{
    return m_filter;
}

bool CloudQuery::matches(const CloudFields &fields) const
{
    if (!m_filter)
        return true;
    // A missing field never matches, not even a filter for null. The type counts too: integer 1
    // does not match double 1.0.
    const auto found = fields.constFind(m_filter->field);
    return found != fields.constEnd() && found.value() == m_filter->value;
}

bool CloudQuery::isInCollection(const QStringList &documentSegments) const
{
    // Only direct children pass: for "users", "users/a" does and "users/a/notes/b" does not.
    return documentSegments.size() == m_collection.size() + 1
        && documentSegments.mid(0, m_collection.size()) == m_collection;
}

} // namespace quillbox
