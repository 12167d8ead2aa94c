#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <span>

namespace quillbox {

// A private SQLite file (owner read and write only) behind a Qt Sql connection of its own, opened
// when first needed and opened again after a failure. Waits up to five seconds for a write lock
// another process holds. Used on one thread only: the thread that opens it must also destroy it.
class SqliteConnection
{
public:
    struct Failure {
        // What the file could not do: "create its folder", "be opened", "be prepared".
        QString step;
        QString reason;
    };

    // The connection is named "<namePrefix>.<n>", unique in the process.
    SqliteConnection(QString path, const QString &namePrefix);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    const QString &path() const;
    bool isOpen() const;
    // Creates the folder and the file when missing; nothing to do while it is open.
    std::optional<Failure> open();
    // Runs the statements one after another on the open connection; the first that fails closes
    // the connection, so that the next open() starts over.
    std::optional<Failure> prepare(std::span<const char *const> statements);
    // The next open() opens the file again.
    void close();
    QSqlDatabase &database();

private:
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_database;
};

} // namespace quillbox
