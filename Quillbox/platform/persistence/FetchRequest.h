#pragma once

#include "Quillbox/platform/persistence/Record.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillbox {

// What to read from one entity: conditions joined by AND, a sort order and a limit.
// Column names are checked against the entity's description when the fetch runs.
class FetchRequest
{
public:
    struct Condition {
        enum class Test { equals, isPresent, isAmong };
        QString column;
        // In its natural Qt type; null matches an absent value.
        QVariant value;
        Test test = Test::equals;
        // For isAmong, each in its natural Qt type: a row matches one that equals its value.
        QVariantList values;
    };
    struct SortDescriptor {
        QString column;
        bool ascending;
    };

    FetchRequest &where(QString column, QVariant value);
    // Rows whose value of the column is not absent.
    FetchRequest &wherePresent(QString column);
    // Rows whose value of the column equals one of the values; none when there are none.
    FetchRequest &whereAmong(QString column, QVariantList values);
    // Rows whose object id is one of the ids; none when there are none.
    FetchRequest &whereObjectIdAmong(QList<ObjectId> objectIds);
    FetchRequest &sortedBy(QString column, bool ascending = true);
    FetchRequest &limitedTo(int limit);

    const QList<Condition> &conditions() const;
    const std::optional<QList<ObjectId>> &objectIds() const;
    const QList<SortDescriptor> &sortDescriptors() const;
    std::optional<int> limit() const;

private:
    QList<Condition> m_conditions;
    std::optional<QList<ObjectId>> m_objectIds;
    QList<SortDescriptor> m_sort;
    std::optional<int> m_limit;
};

} // namespace quillbox
