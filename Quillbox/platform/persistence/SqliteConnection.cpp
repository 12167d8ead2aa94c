#include "Quillbox/platform/persistence/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace quillbox {

SqliteConnection::SqliteConnection(QString path, const QString &namePrefix)
    : m_path(std::move(path))
{
    static std::atomic<quint64> counter{0};
    m_connectionName = QStringLiteral("%1.%2").arg(namePrefix).arg(++counter);
}

SqliteConnection::~SqliteConnection()
{
    if (m_database.isValid()) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool SqliteConnection::isOpen() const
{
    return m_database.isValid() && m_database.isOpen();
}

std::optional<SqliteConnection::Failure> SqliteConnection::open()
{
    if (isOpen())
        return std::nullopt;
    if (!m_database.isValid()) {
        const QString directory = QFileInfo(m_path).absolutePath();
        if (!QDir().mkpath(directory))
            return Failure{QStringLiteral("create its folder"), directory};
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_database.setDatabaseName(m_path);
        // Another process may hold the write lock for a moment.
        m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!m_database.open())
        return Failure{QStringLiteral("be opened"), m_database.lastError().text()};
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return std::nullopt;
}

std::optional<SqliteConnection::Failure> SqliteConnection::prepare(std::span<const char *const> statements)
{
    std::optional<Failure> failure;
    {
        QSqlQuery query(m_database);
        for (const char *statement : statements) {
            if (!query.exec(QString::fromLatin1(statement))) {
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
