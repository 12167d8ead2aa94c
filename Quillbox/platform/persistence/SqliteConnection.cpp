/*
 * Manages the life of one named Qt Sql connection to an SQLite file. The first open() makes the
 * folder, has the file prepared and registers the connection; prepare() then runs the caller's
 * setup statements on it. A failed statement closes the connection but leaves it registered, so a
 * later open() reuses the same name and settings. Only the destructor takes the name out of Qt's
 * registry.
 */
#include "Quillbox/platform/persistence/SqliteConnection.h"

#include "Quillbox/platform/persistence/OwnerOnlyFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace quillbox {

namespace {

// SQLITE_BUSY and SQLITE_LOCKED.
bool isBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

} // namespace

SqliteConnection::SqliteConnection(QString path, const QString &namePrefix)
    : m_path(std::move(path))
{
    static std::atomic<quint64> counter{0};
    // The atomic counter is shared by all instances and incremented before use, so the first one
    // with the prefix "cache" is named "cache.1" if no other connection came before it.
    m_connectionName = QStringLiteral("%1.%2").arg(namePrefix).arg(++counter);
}

SqliteConnection::~SqliteConnection()
{
    if (m_database.isValid()) {
        m_database.close();
        // Qt warns that a connection is still in use if a QSqlDatabase copy exists when it is
        // removed, so the member lets go of its handle first.
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

const QString &SqliteConnection::path() const
{
    return m_path;
}

bool SqliteConnection::isOpen() const
{
    return m_database.isValid() && m_database.isOpen();
}

std::optional<SqliteConnection::Failure> SqliteConnection::open()
{
    if (isOpen())
        return std::nullopt;
    // After close() the handle is still valid, so reopening skips this block: registering the name
    // again would replace the existing connection.
    if (!m_database.isValid()) {
        const QString directory = QFileInfo(m_path).absolutePath();
        if (!QDir().mkpath(directory))
            return Failure{QStringLiteral("create its folder"), directory};
        // Runs before SQLite opens the path, so the file's access is settled before any data is
        // written to it.
        if (const std::optional<QString> failure = OwnerOnlyFiles::prepareDatabase(m_path))
            return Failure{QStringLiteral("be created"), *failure};
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_database.setDatabaseName(m_path);
        // Another process may hold the write lock for a moment.
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!m_database.open())
        return Failure{QStringLiteral("be opened"), m_database.lastError().text()};
    return std::nullopt;
}

std::optional<SqliteConnection::Failure> SqliteConnection::prepare(std::span<const char *const> statements)
{
    std::optional<Failure> failure;
    {
        // The inner block destroys the query before close() below, so no statement is still active
        // on the connection when it closes.
        QSqlQuery query(m_database);
        // Switching the journal mode while another connection opens the same file can fail at once
        // with "busy": SQLite skips the busy handler where waiting could deadlock. Try again briefly.
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        for (const char *statement : statements) {
            bool done = query.exec(QString::fromLatin1(statement));
            // One ten-second deadline covers the whole list. It is checked after an attempt, so a
            // statement reached late still runs once. Errors other than busy or locked end the
            // loop at once.
            while (!done && isBusy(query.lastError()) && !deadline.hasExpired()) {
                QThread::msleep(10);
                done = query.exec(QString::fromLatin1(statement));
            }
            if (!done) {
                failure = Failure{QStringLiteral("be prepared"), query.lastError().text()};
                break;
            }
        }
    }
    if (failure)
        close();
    return failure;
}

void SqliteConnection::close()
{
    m_database.close();
}

QSqlDatabase &SqliteConnection::database()
{
    return m_database;
}

} // namespace quillbox
