#pragma once

#include "Quillbox/platform/cloud/CloudValue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbox {

// A read of one collection: all of its documents, or those whose field equals a value.
// Documents come in the order of their ids.
class CloudQuery
{
public:
    struct EqualityFilter {
        QString field;
        CloudValue value;
        bool operator==(const EqualityFilter &other) const = default;
    };

    CloudQuery() = default;
    CloudQuery(QStringList collectionSegments, std::optional<EqualityFilter> filter);

    const QStringList &collectionSegments() const;
    QString collectionPath() const;
    const std::optional<EqualityFilter> &filter() const;
    bool matches(const CloudFields &fields) const;
    // Whether the document at that path is one of the queried collection's.
    bool isInCollection(const QStringList &documentSegments) const;

    bool operator==(const CloudQuery &other) const = default;

private:
    QStringList m_collection;
    std::optional<EqualityFilter> m_filter;
};

} // namespace quillbox
