#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillbox {

// What to read from one entity: equality conditions joined by AND, a sort order and a limit.
// Column names are checked against the entity's description when the fetch runs.
class FetchRequest
{
public:
    struct Condition {
        QString column;
        // In its natural Qt type; null matches an absent value.
        QVariant value;
    };
    struct SortDescriptor {
        QString column;
        bool ascending;
    };

    FetchRequest &where(QString column, QVariant value);
    FetchRequest &sortedBy(QString column, bool ascending = true);
    FetchRequest &limitedTo(int limit);

    const QList<Condition> &conditions() const;
    const QList<SortDescriptor> &sortDescriptors() const;
    std::optional<int> limit() const;

private:
    QList<Condition> m_conditions;
    QList<SortDescriptor> m_sort;
    std::optional<int> m_limit;
};

} // namespace quillbox
