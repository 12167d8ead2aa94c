/*
 * Keeps entity rows in one SQLite file, reached through a Qt SQL connection for reads and
 * migrations and through the driver's native handle for row changes. open() has to succeed first:
 * it prepares the file, sets write-ahead logging, migrates the schema and takes the handle.
 * Fetches turn a FetchRequest into SQL, run it as a cached query and pass rows on as Records.
 * write() applies a batch of changes in one transaction and signals listeners after the commit.
 * Both kinds of cached statement belong to the connection and must go before it closes.
 */
#include "Quillbox/platform/persistence/PersistentStore.h"

#include "Quillbox/platform/persistence/OwnerOnlyFiles.h"

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <atomic>

namespace quillbox {

namespace {

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection. The atomic counter gives every store its own name, starting with
// quillbox.store.1.
QString nextConnectionName()
{
    static std::atomic<int> counter = 0;
    return QStringLiteral("quillbox.store.%1").arg(++counter);
}

StoreError queryError(const QSqlQuery &query)
{
    return StoreError::fromSql(query.lastError());
}

} // namespace

// Does no file work; that waits for open(). The entity descriptions are kept as pointers and later
// compared by address, so they must outlive the store.
PersistentStore::PersistentStore(QString path, QList<const EntityDescription *> entities, QList<Migration> migrations,
                                 QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_connectionName(nextConnectionName())
    , m_entities(std::move(entities))
    , m_migrations(std::move(migrations))
{
}

PersistentStore::~PersistentStore()
{
    // Statements go first, because SQLite does not fully close a connection that still has
    // unfinalized ones.
    finalizeNativeStatements();
    m_statements.clear();
    if (m_database.isValid()) {
        m_database.close();
        // removeDatabase expects no QSqlDatabase object to use the connection any more, so the
        // member is emptied before the name is removed.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

std::optional<StoreError> PersistentStore::open()
{
    if (isOpen())
        return std::nullopt;
    // The library is its user's only; SQLite would make a new file readable by everyone.
    if (const std::optional<QString> failure = OwnerOnlyFiles::prepareDatabase(m_path))
        return StoreError(QStringLiteral("The store file cannot be made: ") + *failure);
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database.setDatabaseName(m_path);
    if (!m_database.open())
        return StoreError::fromSql(m_database.lastError());

    QSqlQuery pragma(m_database);
    // A file that is not a database fails here, on its first read.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !pragma.next()) {
        const StoreError error = queryError(pragma);
        // Assigning an empty query releases the statement before the connection closes.
        pragma = QSqlQuery();
        m_database.close();
        return error;
    }
    const bool writeAhead = pragma.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    pragma.finish();
    // NORMAL is safe with write-ahead logging: a power loss may drop the last commit, never corrupt.
    if (writeAhead && !pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"))) {
        const StoreError error = queryError(pragma);
        pragma = QSqlQuery();
        m_database.close();
        return error;
    }
    pragma = QSqlQuery();
    if (!writeAhead) {
        m_database.close();
        return StoreError(QStringLiteral("The store file does not allow write-ahead logging"));
    }
    if (auto error = migrate()) {
        m_database.close();
        return error;
    }
    // The driver wraps its sqlite3 pointer in a QVariant. The type name is compared before the
    // cast because another driver would hold another type, and constData() points at the stored
    // pointer, hence the double indirection.
    const QVariant handle = m_database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !*static_cast<sqlite3 *const *>(handle.constData())) {
        m_database.close();
        return StoreError(QStringLiteral("The SQLite driver gives no connection handle"));
    }
    // Borrowed from Qt's connection: it is valid only while m_database stays open and is not
    // closed here.
    m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    return std::nullopt;
}

void PersistentStore::finalizeNativeStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_nativeStatements))
        sqlite3_finalize(statement);
    m_nativeStatements.clear();
}

// SQLite keeps only the latest error of a connection, so call this right after the failing call,
// before another one on the same handle replaces it.
StoreError PersistentStore::nativeError() const
{
    return StoreError(QString::fromUtf8(sqlite3_errmsg(m_handle)), sqlite3_extended_errcode(m_handle));
}

// Prepares each entity's insert, update and delete on first use and keeps them for later changes.
// Returns null exactly when it sets the error.
sqlite3_stmt *PersistentStore::nativeStatement(const EntityDescription &entity, Change::Kind kind,
                                               std::optional<StoreError> &error)
{
    // The key holds the description's address, not its name, so the description must stay where it
    // is.
    const QPair<const EntityDescription *, int> key(&entity, int(kind));
    auto found = m_nativeStatements.constFind(key);
    if (found != m_nativeStatements.constEnd())
        return found.value();
    const QString &sql = kind == Change::Kind::Insert ? entity.insertStatement()
        : kind == Change::Kind::Update                ? entity.updateStatement()
                                                      : entity.deleteStatement();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        error = nativeError();
        // Comes after nativeError() has read the message. Finalizing a null statement does
        // nothing.
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_nativeStatements.insert(key, statement);
    return statement;
}

// Brings the schema up to date, one transaction per migration. With migrations 1, 2 and 3 and a
// file at version 1, it skips the first and runs 2 and then 3. The list must be in ascending
// order: the last entry is taken as the newest, and a version at or below the current one is
// skipped.
std::optional<StoreError> PersistentStore::migrate()
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return queryError(query);
    m_schemaVersion = query.value(0).toInt();
    query.finish();

    // Without migrations the newest version is 0, so a file with a higher version is refused.
    const int latest = m_migrations.isEmpty() ? 0 : m_migrations.last().version;
    if (m_schemaVersion > latest)
        return StoreError(QStringLiteral("The store has schema version %1, newer than this program's %2")
                              .arg(QString::number(m_schemaVersion), QString::number(latest)));

    for (const Migration &migration : std::as_const(m_migrations)) {
        if (migration.version <= m_schemaVersion)
            continue;
        if (!m_database.transaction())
            return StoreError::fromSql(m_database.lastError());
        bool ok = true;
        QStringList statements = migration.statements;
        statements << QStringLiteral("PRAGMA user_version = %1").arg(migration.version);
        for (const QString &statement : std::as_const(statements)) {
            if (!query.exec(statement)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            const StoreError error = queryError(query);
            m_database.rollback();
            return error;
        }
        if (!m_database.commit()) {
            // Copied before the rollback, which may set an error of its own on the connection.
            const StoreError error = StoreError::fromSql(m_database.lastError());
            m_database.rollback();
            return error;
        }
        // Moves on only after the commit. If a later migration fails, the earlier ones stay in
        // place and the next open() continues from there.
        m_schemaVersion = migration.version;
    }
    return std::nullopt;
}

bool PersistentStore::isOpen() const
{
    return m_database.isValid() && m_database.isOpen();
}

const QString &PersistentStore::path() const
{
    return m_path;
}

QString PersistentStore::connectionName() const
{
    return m_connectionName;
}

int PersistentStore::schemaVersion() const
{
    return m_schemaVersion;
}

const QList<const EntityDescription *> &PersistentStore::entities() const
{
    return m_entities;
}

std::optional<StoreError> PersistentStore::checkEntity(const EntityDescription &entity) const
{
    if (!isOpen())
        return StoreError(QStringLiteral("The store is not open"));
    // Compares addresses, so another description with the same name does not count as this store's
    // entity.
    if (!m_entities.contains(&entity))
        return StoreError(QStringLiteral("The store has no entity named %1").arg(entity.name()));
    return std::nullopt;
}

// Prepares a text once and then returns the same query for it. Two readers of the same SQL share
// one cursor, so the first has to finish before the second starts.
QSqlQuery *PersistentStore::prepared(const QString &sql, std::optional<StoreError> &error)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery query(m_database);
        // Rows are read once from first to last, which spares Qt from caching them.
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            error = queryError(query);
            return nullptr;
        }
        found = m_statements.insert(sql, std::move(query));
    }
    return &found.value();
}

// Builds the SQL text and, in step with it, the values for its placeholders. Each question mark
// must be appended in the same order as its value: a condition equal to 5 with a limit of 10 gives
// "= ?" and later "LIMIT ?", with the stored form of 5 first and 10 second. On an error both
// outputs may be half built and are not to be used.
std::optional<StoreError> PersistentStore::selectStatement(const EntityDescription &entity, const FetchRequest &request,
                                                           const Selection &selection, QString &sql,
                                                           QVariantList &values) const
{
    // Column names cannot be bound as values and become part of the text, so each one is looked up
    // in the entity before it is quoted.
    const auto unknown = [&](const QString &column) {
        return StoreError(QStringLiteral("The entity %1 has no attribute named %2").arg(entity.name(), column));
    };
    QStringList grouped;
    for (const QString &column : selection.groupedColumns) {
        if (entity.columnIndex(column) < 0)
            return unknown(column);
        grouped << quotedIdentifier(column);
    }
    // The form chosen here fixes what the readers find by position: only the object id, the
    // grouped columns followed by their count, or the object id followed by all columns.
    if (selection.idsOnly)
        sql = QStringLiteral("SELECT pk FROM ") + quotedIdentifier(entity.name());
    else if (!grouped.isEmpty())
        sql = QStringLiteral("SELECT ") + grouped.join(QStringLiteral(", ")) + QStringLiteral(", COUNT(*) FROM ")
            + quotedIdentifier(entity.name());
    else
        sql = entity.selectStatement();
    QStringList conditions;
    for (const FetchRequest::Condition &condition : request.conditions()) {
        const int column = entity.columnIndex(condition.column);
        if (column < 0)
            return unknown(condition.column);
        const QString name = quotedIdentifier(condition.column);
        const ColumnType type = entity.columns()[column].type;
        switch (condition.test) {
        case FetchRequest::Condition::Test::equals: {
            const QVariant stored = Record::storedForm(type, condition.value);
            // In SQL a comparison with NULL is never true, so an absent value needs IS NULL. It
            // adds no placeholder and therefore no value.
            if (stored.isNull()) {
                conditions << name + QStringLiteral(" IS NULL");
            } else {
                conditions << name + QStringLiteral(" = ?");
                values << stored;
            }
            break;
        }
        case FetchRequest::Condition::Test::isPresent:
            conditions << name + QStringLiteral(" IS NOT NULL");
            break;
        case FetchRequest::Condition::Test::isAmong: {
            QStringList placeholders;
            for (const QVariant &value : condition.values) {
                placeholders << QStringLiteral("?");
                values << Record::storedForm(type, value);
            }
            // Three values give "IN (?, ?, ?)". An empty list gives the constant 0, which is false
            // and, joined by AND, lets no row through.
            conditions << (placeholders.isEmpty() ? QStringLiteral("0")
                                                  : name + QStringLiteral(" IN (")
                                   + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'));
            break;
        }
        }
    }
    // An unset list adds no condition, whereas a set but empty one becomes 0 and matches nothing.
    if (const std::optional<QList<ObjectId>> &objectIds = request.objectIds()) {
        QStringList placeholders;
        for (const ObjectId objectId : *objectIds) {
            placeholders << QStringLiteral("?");
            values << qint64(objectId);
        }
        conditions << (placeholders.isEmpty()
                           ? QStringLiteral("0")
                           : QStringLiteral("pk IN (") + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!grouped.isEmpty()) {
        // A count per group: the request's order and limit do not apply.
        sql += QStringLiteral(" GROUP BY ") + grouped.join(QStringLiteral(", "));
        return std::nullopt;
    }
    QStringList order;
    for (const FetchRequest::SortDescriptor &sort : request.sortDescriptors()) {
        if (entity.columnIndex(sort.column) < 0)
            return unknown(sort.column);
        order << quotedIdentifier(sort.column) + (sort.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    // LIMIT is the last clause, so its value must also be the last one appended.
    if (request.limit()) {
        sql += QStringLiteral(" LIMIT ?");
        values << qint64(*request.limit());
    }
    return std::nullopt;
}

// Checks, builds, prepares, binds and runs a request. A null result means the error is set;
// otherwise the query stands before its first row, and the caller has to finish it, as readRows()
// does.
QSqlQuery *PersistentStore::select(const EntityDescription &entity, const FetchRequest &request,
                                   const Selection &selection, std::optional<StoreError> &error)
{
    if ((error = checkEntity(entity)))
        return nullptr;
    QString sql;
    QVariantList values;
    if ((error = selectStatement(entity, request, selection, sql, values)))
        return nullptr;
    QSqlQuery *query = prepared(sql, error);
    if (!query)
        return nullptr;
    // Qt counts placeholders from 0, unlike the native calls in writeChange(), which count from 1.
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(int(i), values[i]);
    if (!query->exec()) {
        error = queryError(*query);
        return nullptr;
    }
    return query;
}

// Takes the result of select() as it comes: a null query hands back the error passed in, so
// callers need no check of their own between the two.
template<typename EachRow>
std::optional<StoreError> PersistentStore::readRows(QSqlQuery *query, std::optional<StoreError> error, EachRow eachRow)
{
    if (!query)
        return error;
    while (query->next())
        eachRow(*query);
    // next() returns false both at the end and on a failure; the query's last error tells them
    // apart.
    if (query->lastError().isValid())
        error = queryError(*query);
    // Ends the statement's read of the file.
    query->finish();
    return error;
}

// Passes rows on while they are read, so some may have been delivered before an error is returned.
// The record is reused, so the callback must copy what it wants to keep. It must not run the same
// fetch again, since that would restart the cached query being read.
std::optional<StoreError> PersistentStore::fetchEach(const EntityDescription &entity, const FetchRequest &request,
                                                     const std::function<void(const Record &)> &each)
{
    std::optional<StoreError> error;
    QSqlQuery *query = select(entity, request, {}, error);
    const int columns = int(entity.columns().size());
    // One record for every row: each value replaces the last row's, and no row costs a list of its own.
    Record record(columns);
    return readRows(query, error, [&](const QSqlQuery &row) {
        // Value 0 is the object id, which is why column n is read from position n + 1 below.
        record.setObjectId(row.value(0).toLongLong());
        for (int column = 0; column < columns; ++column)
            record.setStored(column, row.value(column + 1));
        each(record);
    });
}

FetchResult<Record> PersistentStore::fetch(const EntityDescription &entity, const FetchRequest &request)
{
    FetchResult<Record> result;
    result.error = fetchEach(entity, request, [&](const Record &record) { result.objects.append(record); });
    // Drops the rows read before the failure, so a result with an error has no partial list.
    if (result.error)
        result.objects.clear();
    return result;
}

FetchResult<ObjectId> PersistentStore::fetchObjectIds(const EntityDescription &entity, const FetchRequest &request)
{
    FetchResult<ObjectId> result;
    std::optional<StoreError> error;
    QSqlQuery *query = select(entity, request, {.idsOnly = true}, error);
    result.error
        = readRows(query, error, [&](const QSqlQuery &row) { result.objects.append(row.value(0).toLongLong()); });
    if (result.error)
        result.objects.clear();
    return result;
}

// Counts the matching rows for each distinct combination of the given columns. Grouping by two
// columns gives rows of three values: the two columns at 0 and 1 and the count at 2. The record
// has the entity's full width, but only the grouped columns are filled in, and it is reused for
// every group.
std::optional<StoreError> PersistentStore::fetchGroups(const EntityDescription &entity, const FetchRequest &request,
                                                       const QStringList &columns,
                                                       const std::function<void(const Record &, qint64 rows)> &each)
{
    if (columns.isEmpty())
        return StoreError(QStringLiteral("No column to group the rows of %1 by").arg(entity.name()));
    std::optional<StoreError> error;
    QSqlQuery *query = select(entity, request, {.groupedColumns = columns}, error);
    // Maps each position in the result to the column's place in the record. An unknown name gives
    // -1 here, but select() has then already failed and no row is read.
    QList<int> indexes;
    for (const QString &column : columns)
        indexes << entity.columnIndex(column);
    Record record(entity.columns().size());
    return readRows(query, error, [&](const QSqlQuery &row) {
        for (int i = 0; i < indexes.size(); ++i)
            record.setStored(indexes.at(i), row.value(i));
        each(record, row.value(int(indexes.size())).toLongLong());
    });
}

// Applies all the changes in the order given, or none of them. Every entity is checked before the
// transaction begins, so an unknown one leaves the database untouched.
std::optional<StoreError> PersistentStore::write(const std::vector<Change> &changes)
{
    if (changes.empty())
        return std::nullopt;
    for (const Change &change : changes) {
        if (auto error = checkEntity(*change.entity))
            return error;
    }
    if (!m_database.transaction())
        return StoreError::fromSql(m_database.lastError());

    std::optional<StoreError> error;
    // A set, so three changes to one entity lead to a single changed signal.
    QSet<const EntityDescription *> touched;
    for (const Change &change : changes) {
        if ((error = writeChange(change)))
            break;
        touched.insert(change.entity);
    }
    if (!error && !m_database.commit())
        error = StoreError::fromSql(m_database.lastError());
    if (error) {
        m_database.rollback();
        return error;
    }
    // Sent after the commit, so a listener that fetches sees the new rows. The whole batch is
    // announced first, then each entity it touched.
    Q_EMIT committed(changes);
    // Emitted in the entities' declared order, so listeners see a stable sequence.
    for (const EntityDescription *entity : std::as_const(m_entities)) {
        if (touched.contains(entity))
            Q_EMIT changed(entity->name());
    }
    return std::nullopt;
}

namespace {

// Values are in their stored form: text, a 64-bit integer or null. The record outlives the step.
int bindStored(sqlite3_stmt *statement, int index, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        // The length is in bytes: five UTF-16 units make 10. SQLITE_STATIC tells SQLite not to
        // copy the text, so the record's string has to stay unchanged until the bindings are
        // cleared.
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
    }
    // A QVariant without a value has this type and is stored as NULL.
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, index);
    default:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    }
}

} // namespace

// Binds one change to its cached statement and runs it inside the transaction that write() began.
// Native parameters count from 1, and the object id's place depends on the kind. With three
// columns an insert takes the id at 1 and the columns at 2 to 4, while an update takes the columns
// at 1 to 3 and the id at 4. A delete needs the id alone.
std::optional<StoreError> PersistentStore::writeChange(const Change &change)
{
    std::optional<StoreError> error;
    sqlite3_stmt *statement = nativeStatement(*change.entity, change.kind, error);
    if (!statement)
        return error;
    const Record &record = change.record;
    const int columns = int(change.entity->columns().size());
    int result = SQLITE_OK;
    switch (change.kind) {
    case Change::Kind::Insert:
        result = sqlite3_bind_int64(statement, 1, record.objectId());
        for (int column = 0; column < columns && result == SQLITE_OK; ++column)
            result = bindStored(statement, column + 2, record.stored(column));
        break;
    case Change::Kind::Update:
        for (int column = 0; column < columns && result == SQLITE_OK; ++column)
            result = bindStored(statement, column + 1, record.stored(column));
        if (result == SQLITE_OK)
            result = sqlite3_bind_int64(statement, columns + 1, record.objectId());
        break;
    case Change::Kind::Delete:
        result = sqlite3_bind_int64(statement, 1, record.objectId());
        break;
    }
    // A failed bind skips the step and keeps its code, which is not SQLITE_DONE and so is reported
    // below.
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    // An update that matches no row also ends in SQLITE_DONE, so the change count is what reveals
    // a vanished row. A delete that matches nothing counts as success.
    if (result != SQLITE_DONE)
        error = nativeError();
    else if (change.kind == Change::Kind::Update && sqlite3_changes(m_handle) == 0)
        error = StoreError(QStringLiteral("The %1 to update no longer exists in the store").arg(change.entity->name()));
    // Readies the cached statement for its next use, on failure as well. It comes after the error
    // is read, and clearing the bindings drops the pointers into this record's text.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return error;
}

// Hands out ids from a counter per entity, which starts from the table's highest pk on first use.
// A highest pk of 41 gives 42 and then 43 without another query; an empty table gives MAX as NULL,
// read as 0, so the first id is 1. Nothing is written here, so an id that is never saved simply
// leaves a gap.
ObjectId PersistentStore::allocateObjectId(const EntityDescription &entity)
{
    auto found = m_lastObjectIds.find(&entity);
    if (found == m_lastObjectIds.end()) {
        ObjectId highest = 0;
        if (!checkEntity(entity)) {
            QSqlQuery query(m_database);
            if (query.exec(QStringLiteral("SELECT MAX(pk) FROM ") + quotedIdentifier(entity.name())) && query.next())
                highest = query.value(0).toLongLong();
        }
        found = m_lastObjectIds.insert(&entity, highest);
    }
    return ++found.value();
}

} // namespace quillbox
