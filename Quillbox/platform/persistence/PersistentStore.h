#pragma once

#include "Quillbox/platform/persistence/EntityDescription.h"
#include "Quillbox/platform/persistence/FetchRequest.h"
#include "Quillbox/platform/persistence/FetchResult.h"
#include "Quillbox/platform/persistence/Record.h"
#include "Quillbox/platform/persistence/StoreError.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quillbox {

// One SQLite file behind one Qt Sql connection, used on the thread that opened it.
// The schema is a list of migrations keyed by PRAGMA user_version; a file written by an
// earlier version is brought forward when it opens and keeps its rows.
class PersistentStore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PersistentStore)

public:
    struct Migration {
        // The user_version the file has once the statements ran.
        int version;
        QStringList statements;
    };

    struct Change {
        enum class Kind { Insert, Update, Delete };
        Kind kind;
        const EntityDescription *entity;
        Record record;
    };

    // Every entity's table must have the column "pk INTEGER PRIMARY KEY" besides its attributes.
    PersistentStore(QString path, QList<const EntityDescription *> entities, QList<Migration> migrations,
                    QObject *parent = nullptr);
    ~PersistentStore() override;

    // Opens or creates the file, turns on write-ahead logging and runs the migrations it lacks.
    std::optional<StoreError> open();
    bool isOpen() const;

    const QString &path() const;
    // The Qt Sql connection; tests use it to inject faults.
    QString connectionName() const;
    int schemaVersion() const;
    const QList<const EntityDescription *> &entities() const;

    FetchResult<Record> fetch(const EntityDescription &entity, const FetchRequest &request);
    // The same rows handed one at a time to each, in one record that holds a row's values until
    // the next row's replace them; on an error the rows handed so far are not the whole result.
    // The statement is open meanwhile: each must not fetch from this store.
    std::optional<StoreError> fetchEach(const EntityDescription &entity, const FetchRequest &request,
                                        const std::function<void(const Record &)> &each);
    FetchResult<ObjectId> fetchObjectIds(const EntityDescription &entity, const FetchRequest &request);
    // The distinct combinations of the columns' values among the rows the request matches (its
    // sort and limit aside), each handed once with how many rows hold it, in a record that holds
    // those columns alone.
    std::optional<StoreError> fetchGroups(const EntityDescription &entity, const FetchRequest &request,
                                          const QStringList &columns,
                                          const std::function<void(const Record &, qint64 rows)> &each);
    // Writes every change in one transaction: all of them or, on failure, none.
    std::optional<StoreError> write(const std::vector<Change> &changes);

    // A new object id for a row not yet written; ids are never reused within a process.
    ObjectId allocateObjectId(const EntityDescription &entity);

Q_SIGNALS:
    // After each committed write, with every change it made, before the changed() signals.
    void committed(const std::vector<quillbox::PersistentStore::Change> &changes);
    // After each committed write, once per entity it touched.
    void changed(const QString &entityName);

private:
    std::optional<StoreError> migrate();
    std::optional<StoreError> checkEntity(const EntityDescription &entity) const;
    // What a SELECT reads: every column, the object ids alone, or the given columns grouped.
    struct Selection {
        bool idsOnly = false;
        QStringList groupedColumns;
    };
    // The SELECT for a request, with its bound values; an error for an unknown column.
    std::optional<StoreError> selectStatement(const EntityDescription &entity, const FetchRequest &request,
                                              const Selection &selection, QString &sql, QVariantList &values) const;
    QSqlQuery *prepared(const QString &sql, std::optional<StoreError> &error);
    // The executed SELECT of a request, or nothing with the error set.
    QSqlQuery *select(const EntityDescription &entity, const FetchRequest &request, const Selection &selection,
                      std::optional<StoreError> &error);
    // Hands every row of the executed SELECT to eachRow; the error given, or the query's own.
    template<typename EachRow>
    static std::optional<StoreError> readRows(QSqlQuery *query, std::optional<StoreError> error, EachRow eachRow);
    std::optional<StoreError> writeChange(const Change &change);
    sqlite3_stmt *nativeStatement(const EntityDescription &entity, Change::Kind kind, std::optional<StoreError> &error);
    StoreError nativeError() const;
    void finalizeNativeStatements();

    QString m_path;
    QString m_connectionName;
    QList<const EntityDescription *> m_entities;
    QList<Migration> m_migrations;
    QSqlDatabase m_database;
    QHash<QString, QSqlQuery> m_statements;
    // Writes bind through SQLite itself: Qt Sql's per-value binding costs more than the write.
    sqlite3 *m_handle = nullptr;
    QHash<QPair<const EntityDescription *, int>, sqlite3_stmt *> m_nativeStatements;
    QHash<const EntityDescription *, ObjectId> m_lastObjectIds;
    int m_schemaVersion = 0;
};

} // namespace quillbox
