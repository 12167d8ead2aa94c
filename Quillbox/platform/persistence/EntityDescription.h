#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quillbox {

class Record;

// How an attribute is kept in its column. Every column may hold NULL unless it is a scalar.
enum class ColumnType {
    Text,
    // A whole number that may be absent.
    Integer,
    // A whole number that reads as 0 when never set.
    Scalar,
    // Milliseconds since the epoch, UTC.
    Date,
    // Upper-case UUID text with hyphens and no braces.
    Uuid,
    Url,
    // The object id of a row of another entity.
    Reference,
};

struct ColumnDescription {
    QString name;
    ColumnType type;
};

// One table: its name, its columns in declared order and the hooks the store runs on its rows.
// The SQL of every statement is built from these names alone, never from a caller's text.
class EntityDescription
{
public:
    using Hook = std::function<void(Record &record, const QDateTime &now)>;

    EntityDescription(QString name, QList<ColumnDescription> columns, Hook insertHook = {}, Hook saveHook = {});

    const QString &name() const;
    const QList<ColumnDescription> &columns() const;
    // -1 when the entity has no such column.
    int columnIndex(const QString &name) const;

    // Runs when a row is inserted into a context, before the caller sets anything else.
    void runInsertHook(Record &record, const QDateTime &now) const;
    // Runs on every inserted or changed row right before it is written.
    void runSaveHook(Record &record, const QDateTime &now) const;

    const QString &insertStatement() const;
    const QString &updateStatement() const;
    const QString &deleteStatement() const;
    // SELECT of the object id and every column, without a WHERE clause.
    const QString &selectStatement() const;

private:
    QString m_name;
    QList<ColumnDescription> m_columns;
    Hook m_insertHook;
    Hook m_saveHook;
    QString m_insert;
    QString m_update;
    QString m_delete;
    QString m_select;
};

// Double-quoted SQL identifier; only names from an entity description pass through here.
QString quotedIdentifier(const QString &name);

} // namespace quillbox
