/*
 * Maps a C++ type T to the rows of one entity through pointers to its members. The entityfield
 * overloads move one value between a Record column and a member, picked by the member's type. A
 * Column wraps the matching pair in two closures, and EntityTable runs them over its columns by
 * position. The same list builds the EntityDescription, so a column's index is the same in the
 * description, in a Record and in the table. T has to supply entityName, objectId and a default
 * constructor.
 */
#pragma once

#include "Quillbox/platform/persistence/EntityDescription.h"
#include "Quillbox/platform/persistence/Record.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <vector>

namespace quillbox {

namespace entityfield {

// A member's value from its column, and back; absent stays absent, a plain member reads a
// missing value as its empty value.
inline void read(const Record &record, int column, std::optional<QString> &value)
{
    value = record.text(column);
}
inline void read(const Record &record, int column, QString &value)
{
    value = record.text(column).value_or(QString());
}
inline void read(const Record &record, int column, std::optional<QDateTime> &value)
{
    value = record.date(column);
}
inline void read(const Record &record, int column, QDateTime &value)
{
    value = record.date(column).value_or(QDateTime());
}
inline void read(const Record &record, int column, std::optional<QUuid> &value)
{
    value = record.uuid(column);
}
inline void read(const Record &record, int column, QUuid &value)
{
    value = record.uuid(column).value_or(QUuid());
}
inline void read(const Record &record, int column, std::optional<QUrl> &value)
{
    value = record.url(column);
}
inline void read(const Record &record, int column, std::optional<qint64> &value)
{
    value = record.integer(column);
}
// Takes the plain integer types and bool, which also satisfies std::integral. An optional qint64
// is not integral, so it goes to the overload above and can stay absent.
template<std::integral Integer>
void read(const Record &record, int column, Integer &value)
{
    // The cast narrows to the member's own width, so the member must be wide enough for what its
    // column holds.
    value = Integer(record.scalar(column));
}

inline void write(Record &record, int column, const std::optional<QString> &value)
{
    record.setText(column, value);
}
inline void write(Record &record, int column, const QString &value)
{
    record.setText(column, value);
}
inline void write(Record &record, int column, const std::optional<QDateTime> &value)
{
    record.setDate(column, value);
}
inline void write(Record &record, int column, const QDateTime &value)
{
    record.setDate(column, value);
}
inline void write(Record &record, int column, const std::optional<QUuid> &value)
{
    record.setUuid(column, value);
}
inline void write(Record &record, int column, const QUuid &value)
{
    record.setUuid(column, value);
}
inline void write(Record &record, int column, const std::optional<QUrl> &value)
{
    record.setUrl(column, value);
}
inline void write(Record &record, int column, const std::optional<qint64> &value)
{
    record.setInteger(column, value);
}
template<std::integral Integer>
void write(Record &record, int column, Integer value)
{
    record.setScalar(column, value);
}

} // namespace entityfield

// The one table of an entity's columns: each column's name, its stored type and the member of T it
// keeps, in column order. It gives the entity's description and converts T to rows and back:
//   static const EntityTable<Word> table({{"pkey", ColumnType::Text, &Word::pkey}, ...}, &Word::willSave);
template<typename T>
class EntityTable
{
public:
    class Column
    {
    public:
        // Value is deduced from the member pointer and then hidden in the closures, which lets
        // columns of different member types share one vector. The overload of entityfield is
        // picked here at compile time. The ColumnType is passed separately, so it has to suit the
        // member's type.
        template<typename Value>
        Column(const char *name, ColumnType type, Value T::*member)
            : m_description{QString::fromLatin1(name), type}
            , m_read([member](const Record &record, int column, T &object) {
                entityfield::read(record, column, object.*member);
            })
            , m_write([member](Record &record, int column, const T &object) {
                entityfield::write(record, column, object.*member);
            })
        {
        }

    private:
        // Lets the table use the description and the closures while other code can only construct
        // columns.
        friend class EntityTable;

        ColumnDescription m_description;
        std::function<void(const Record &, int, T &)> m_read;
        std::function<void(Record &, int, const T &)> m_write;
    };

    EntityTable(std::initializer_list<Column> columns, EntityDescription::Hook insertHook = {},
                EntityDescription::Hook saveHook = {})
        : m_columns(columns)
        , m_description(QString::fromLatin1(T::entityName), descriptionsOf(m_columns), std::move(insertHook),
                        std::move(saveHook))
    {
    }

    const EntityDescription &description() const { return m_description; }
    // The position of a column in the entity's rows (for the hooks, which work on rows).
    int column(const char *name) const
    {
        const int index = m_description.columnIndex(QString::fromLatin1(name));
        // Q_ASSERT is checked in debug builds only, so callers must pass a name the table
        // declares.
        Q_ASSERT(index >= 0);
        return index;
    }

    T read(const Record &record) const
    {
        // Each listed member is overwritten below; a member of T with no column keeps the value
        // its default constructor gave it.
        T object;
        object.objectId = record.objectId();
        for (int column = 0; column < int(m_columns.size()); ++column)
            m_columns[column].m_read(record, column, object);
        return object;
    }

    Record write(const T &object) const
    {
        // Sized to the column count first, because each closure sets its value by index.
        Record record(qsizetype(m_columns.size()));
        record.setObjectId(object.objectId);
        for (int column = 0; column < int(m_columns.size()); ++column)
            m_columns[column].m_write(record, column, object);
        return record;
    }

private:
    static QList<ColumnDescription> descriptionsOf(const std::vector<Column> &columns)
    {
        QList<ColumnDescription> descriptions;
        descriptions.reserve(qsizetype(columns.size()));
        for (const Column &column : columns)
            descriptions.append(column.m_description);
        return descriptions;
    }

    // Must stay declared before m_description: members are initialised in declaration order, and
    // the description is built from this vector.
    std::vector<Column> m_columns;
    EntityDescription m_description;
};

} // namespace quillbox
