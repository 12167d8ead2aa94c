/*
 * Collects the parts of a fetch without touching a database. Each builder method returns the same
 * request, so calls can be chained, and the store reads the parts back through the accessors when
 * it builds its SQL. Conditions and sort columns add up in call order, while object ids and the
 * limit keep only the last call's value.
 */
#include "Quillbox/platform/persistence/FetchRequest.h"

namespace quillbox {

FetchRequest &FetchRequest::where(QString column, QVariant value)
{
    m_conditions.append({std::move(column), std::move(value)});
    return *this;
}

FetchRequest &FetchRequest::wherePresent(QString column)
{
    m_conditions.append({std::move(column), QVariant(), Condition::Test::isPresent, {}});
    return *this;
}

FetchRequest &FetchRequest::whereAmong(QString column, QVariantList values)
{
    m_conditions.append({std::move(column), QVariant(), Condition::Test::isAmong, std::move(values)});
    return *this;
}

FetchRequest &FetchRequest::whereObjectIdAmong(QList<ObjectId> objectIds)
{
    // Sets the optional even for an empty list, which therefore differs from never calling this.
    m_objectIds = std::move(objectIds);
    return *this;
}

FetchRequest &FetchRequest::sortedBy(QString column, bool ascending)
{
    m_sort.append({std::move(column), ascending});
    return *this;
}

FetchRequest &FetchRequest::limitedTo(int limit)
{
    m_limit = limit;
    return *this;
}

const QList<FetchRequest::Condition> &FetchRequest::conditions() const
{
    return m_conditions;
}

const std::optional<QList<ObjectId>> &FetchRequest::objectIds() const
{
    return m_objectIds;
}

const QList<FetchRequest::SortDescriptor> &FetchRequest::sortDescriptors() const
{
    return m_sort;
}

std::optional<int> FetchRequest::limit() const
{
    return m_limit;
}

} // namespace quillbox
