/*
 * Builds a table's four SQL statements once, in the constructor, and hands them out by reference
 * afterwards. Values stay as ? placeholders, so the code that binds them must follow the order
 * fixed here: the object id and then the columns for an insert, the columns and then the object id
 * for an update. Hooks are optional, and running an empty one does nothing.
 */
#include "Quillbox/platform/persistence/EntityDescription.h"

#include "Quillbox/platform/persistence/Record.h"

#include <QStringList>

namespace quillbox {

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    // A quote inside the name is doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

EntityDescription::EntityDescription(QString name, QList<ColumnDescription> columns, Hook insertHook, Hook saveHook)
    : m_name(std::move(name))
    , m_columns(std::move(columns))
    , m_insertHook(std::move(insertHook))
    , m_saveHook(std::move(saveHook))
{
    // The members are used from here on, because the parameters have been moved from.
    const QString table = quotedIdentifier(m_name);
    QStringList names;
    QStringList assignments;
    for (const ColumnDescription &column : m_columns) {
        names << quotedIdentifier(column.name);
        assignments << quotedIdentifier(column.name) + QStringLiteral(" = ?");
    }
    // One placeholder more than there are columns, for pk: two columns give "?, ?, ?".
    const QString placeholders = QStringList(m_columns.size() + 1, QStringLiteral("?")).join(QStringLiteral(", "));
    m_insert = QStringLiteral("INSERT INTO %1 (pk, %2) VALUES (%3)")
                   .arg(table, names.join(QStringLiteral(", ")), placeholders);
    m_update = QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?").arg(table, assignments.join(QStringLiteral(", ")));
    m_delete = QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(table);
    // With pk at result index 0, the column at columnIndex() i is found at result index i + 1.
    m_select = QStringLiteral("SELECT pk, %1 FROM %2").arg(names.join(QStringLiteral(", ")), table);
}

const QString &EntityDescription::name() const
{
    return m_name;
}

const QList<ColumnDescription> &EntityDescription::columns() const
{
    return m_columns;
}

int EntityDescription::columnIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // The match is case-sensitive, and the first of two equal names wins.
        if (m_columns[i].name == name)
            return int(i);
    }
    return -1;
}

void EntityDescription::runInsertHook(Record &record, const QDateTime &now) const
{
    if (m_insertHook)
        m_insertHook(record, now);
}

void EntityDescription::runSaveHook(Record &record, const QDateTime &now) const
{
    if (m_saveHook)
        m_saveHook(record, now);
}

const QString &EntityDescription::insertStatement() const
{
    return m_insert;
}

const QString &EntityDescription::updateStatement() const
{
    return m_update;
}

const QString &EntityDescription::deleteStatement() const
{
    return m_delete;
}

const QString &EntityDescription::selectStatement() const
{
    return m_select;
}

} // namespace quillbox
