/*
 * Keeps cloud documents as rows of an SQLite table, each holding its fields as one CBOR map. Reads
 * go through database(), which opens the file on first use, and then decode(), which turns the
 * bytes back into typed fields. A write runs a list of operations inside one transaction: the
 * stored fields are fetched, the new ones laid over them with their markers resolved, and the
 * result encoded and put back whole. SQL failures leave through fail() as an exception, and once a
 * transaction has begun it is rolled back first.
 */
#include "Quillbox/platform/cloud/EmbeddedDocumentDatabase.h"

#include "Quillbox/platform/cloud/CloudDocumentsError.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <limits>

namespace quillbox {

namespace {

// Marks a timestamp inside the stored CBOR: an array of seconds and nanoseconds.
constexpr QCborTag timestampTag = QCborTag(40'001);

// Keeps the type as well as the value: 2 is stored as an integer and 2.0 as a double, so
// fromCbor() gives back the type that incremented() later chooses by.
QCborValue toCbor(const CloudValue &value)
{
    switch (value.type()) {
    case CloudValue::Type::Null:
    // Markers have no stored form. resolved() replaces them before a write encodes, except inside
    // arrays, which it passes through whole, so a marker there ends up as null.
    case CloudValue::Type::ServerTimestamp:
    case CloudValue::Type::Increment:
        return QCborValue(nullptr);
    case CloudValue::Type::Boolean:
        return QCborValue(value.toBool());
    case CloudValue::Type::Integer:
        return QCborValue(value.toInteger());
    case CloudValue::Type::Double:
        return QCborValue(value.toDouble());
    case CloudValue::Type::Timestamp:
        return QCborValue(timestampTag,
                          QCborArray{value.toTimestamp().seconds(), qint64(value.toTimestamp().nanoseconds())});
    case CloudValue::Type::String:
        return QCborValue(value.toString());
    case CloudValue::Type::Bytes:
        return QCborValue(value.toBytes());
    case CloudValue::Type::Map: {
        QCborMap map;
        const CloudValue::Map &source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), toCbor(it.value()));
        return map;
    }
    case CloudValue::Type::Array: {
        QCborArray array;
        for (const CloudValue &element : value.toArray())
            array.append(toCbor(element));
        return array;
    }
    }
    return QCborValue(nullptr);
}

// Reverses toCbor(). Whatever toCbor() does not produce, such as another tag, becomes a default
// CloudValue rather than an error, as a stored null does.
CloudValue fromCbor(const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::False:
        return CloudValue(false);
    case QCborValue::True:
        return CloudValue(true);
    case QCborValue::Integer:
        return CloudValue(value.toInteger());
    case QCborValue::Double:
        return CloudValue(value.toDouble());
    case QCborValue::String:
        return CloudValue(value.toString());
    case QCborValue::ByteArray:
        return CloudValue::bytes(value.toByteArray());
    case QCborValue::Map: {
        CloudValue::Map map;
        const QCborMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key().toString(), fromCbor(it.value()));
        return CloudValue(std::move(map));
    }
    case QCborValue::Array: {
        CloudValue::Array array;
        const QCborArray source = value.toArray();
        array.reserve(source.size());
        for (const QCborValue &element : source)
            array.append(fromCbor(element));
        return CloudValue(std::move(array));
    }
    case QCborValue::Tag:
        if (value.tag() == timestampTag) {
            const QCborArray parts = value.taggedValue().toArray();
            return CloudValue(CloudTimestamp(parts.at(0).toInteger(), parts.at(1).toInteger()));
        }
        break;
    default:
        break;
    }
    return CloudValue();
}

CloudTimestamp commitTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return CloudTimestamp(0, std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count());
}

// An integer sum that would overflow stops at the end of its range: 5 plus 3 gives 8, but the
// largest qint64 plus 1 stays the largest. A stored double stays a double, 1.5 plus 2 giving 3.5.
// A missing or non-numeric value counts as nothing, so the result is the amount itself.
CloudValue incremented(const CloudValue &stored, qint64 amount)
{
    if (stored.type() == CloudValue::Type::Integer) {
        qint64 sum = 0;
        if (__builtin_add_overflow(stored.toInteger(), amount, &sum))
            sum = amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return CloudValue(sum);
    }
    if (stored.type() == CloudValue::Type::Double)
        return CloudValue(stored.toDouble() + double(amount));
    return CloudValue(amount);
}

// Applies the write-only markers against what is stored; maps are resolved inside too.
CloudValue resolved(const CloudValue &value, const CloudValue &stored, const CloudTimestamp &now)
{
    switch (value.type()) {
    case CloudValue::Type::ServerTimestamp:
        return CloudValue(now);
    case CloudValue::Type::Increment:
        return incremented(stored, value.incrementAmount());
    case CloudValue::Type::Map: {
        // Markers inside a map act on the stored value under the same key: with {n: 4} stored, an
        // increment of n by 1 gives 5.
        const CloudValue::Map storedMap = stored.type() == CloudValue::Type::Map ? stored.toMap() : CloudValue::Map();
        CloudValue::Map map;
        const CloudValue::Map &source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), resolved(it.value(), storedMap.value(it.key()), now));
        return CloudValue(std::move(map));
    }
    default:
        return value;
    }
}

// Drops the last segment, the document id: users/u1/notes/n1 gives users/u1/notes. query() binds
// CloudQuery::collectionPath() to the same column, so both must spell a collection alike.
QString collectionPath(const CloudDocumentReference &reference)
{
    return reference.segments().mid(0, reference.segments().size() - 1).join(u'/');
}

} // namespace

EmbeddedDocumentDatabase::EmbeddedDocumentDatabase(QString path)
    : m_file(std::move(path), QStringLiteral("quillbox.cloud-documents"))
{
}

EmbeddedDocumentDatabase::~EmbeddedDocumentDatabase() = default;

// Has to throw on each call, because callers go straight on to use the connection or the query
// with no return of their own. The first argument completes "could not ...", so it starts with a
// verb.
void EmbeddedDocumentDatabase::fail(const QString &what, const QString &reason) const
{
    throw CloudDocumentsError(CloudDocumentsError::Code::Unavailable,
                              QStringLiteral("The cloud document database could not %1: %2").arg(what, reason));
}

QSqlDatabase &EmbeddedDocumentDatabase::database()
{
    if (m_file.isOpen())
        return m_file.database();
    if (const std::optional<SqliteConnection::Failure> failure = m_file.open())
        fail(failure->step, failure->reason);
    // Runs each time the connection is opened, so the statements must also work on a file that
    // already has its table.
    static const char *const setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=NORMAL",
        "CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id TEXT NOT NULL, fields BLOB NOT NULL, "
        "PRIMARY KEY (collection, id)) WITHOUT ROWID",
    };
    if (const std::optional<SqliteConnection::Failure> failure = m_file.prepare(setup))
        fail(failure->step, failure->reason);
    return m_file.database();
}

CloudDocumentSnapshot EmbeddedDocumentDatabase::read(const CloudDocumentReference &reference)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT fields FROM documents WHERE collection = ? AND id = ?"));
    query.addBindValue(collectionPath(reference));
    query.addBindValue(reference.documentId());
    if (!query.exec())
        fail(QStringLiteral("read ") + reference.path(), query.lastError().text());
    if (!query.next())
        return CloudDocumentSnapshot(reference, std::nullopt);
    return CloudDocumentSnapshot(reference, decode(query.value(0).toByteArray()));
}

CloudQuerySnapshot EmbeddedDocumentDatabase::query(const CloudQuery &request)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, fields FROM documents WHERE collection = ? ORDER BY id"));
    query.addBindValue(request.collectionPath());
    if (!query.exec())
        fail(QStringLiteral("read ") + request.collectionPath(), query.lastError().text());
    CloudQuerySnapshot snapshot;
    while (query.next()) {
        CloudFields fields = decode(query.value(1).toByteArray());
        // The filter runs here on decoded fields, so a query reads the whole collection however
        // few documents match, and one damaged row makes the whole query throw.
        if (!request.matches(fields))
            continue;
        snapshot.documents.append(CloudDocumentSnapshot(
            CloudDocumentReference(request.collectionSegments() + QStringList{query.value(0).toString()}),
            std::move(fields)));
    }
    return snapshot;
}

void EmbeddedDocumentDatabase::write(const QList<Operation> &operations)
{
    QSqlDatabase &db = database();
    QSqlQuery query(db);
    // IMMEDIATE takes the write lock before reading, so an increment never races another writer.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(QStringLiteral("start a write"), query.lastError().text());
    // Taken once, after the lock is held, so the server timestamps of one write are all equal.
    const CloudTimestamp now = commitTime();
    // Holds the outcome of earlier operations in this list by path, with no value for a deleted
    // document. Two increments by 1 on a stored 4 thus give 5 and then 6, and a set after a delete
    // starts from no fields.
    QHash<QString, std::optional<CloudFields>> written;
    // Ends the transaction before throwing; left open, it would keep the write lock and make the
    // next BEGIN on this connection fail.
    auto rollBack = [&](const QString &what, const QString &reason) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        fail(what, reason);
    };
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT fields FROM documents WHERE collection = ? AND id = ?"));
    QSqlQuery upsert(db);
    upsert.prepare(QStringLiteral("INSERT OR REPLACE INTO documents (collection, id, fields) VALUES (?, ?, ?)"));
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM documents WHERE collection = ? AND id = ?"));
    for (const Operation &operation : operations) {
        const QString collection = collectionPath(operation.reference);
        const QString id = operation.reference.documentId();
        const QString path = operation.reference.path();
        if (operation.kind == Operation::Kind::Delete) {
            remove.addBindValue(collection);
            remove.addBindValue(id);
            if (!remove.exec())
                rollBack(QStringLiteral("delete ") + path, remove.lastError().text());
            written.insert(path, std::nullopt);
            continue;
        }
        CloudFields stored;
        if (const auto found = written.constFind(path); found != written.constEnd()) {
            stored = found.value().value_or(CloudFields());
        } else {
            select.addBindValue(collection);
            select.addBindValue(id);
            if (!select.exec())
                rollBack(QStringLiteral("read ") + path, select.lastError().text());
            if (select.next()) {
                // A damaged document must not leave the transaction open, so the error goes
                // through rollBack(). That turns its code into Unavailable, where read() and
                // query() let the Internal of decode() through.
                try {
                    stored = decode(select.value(0).toByteArray());
                } catch (const CloudDocumentsError &error) {
                    rollBack(QStringLiteral("read ") + path, error.description());
                }
            }
            select.finish();
        }
        // Top-level fields that the operation does not name keep their stored values. The old
        // value is looked up before insert() replaces it, so an increment sees what was there.
        for (auto it = operation.fields.begin(); it != operation.fields.end(); ++it)
            stored.insert(it.key(), resolved(it.value(), stored.value(it.key()), now));
        upsert.addBindValue(collection);
        upsert.addBindValue(id);
        // The row is replaced as a whole, so the bytes must hold the merged document and not just
        // the written fields.
        upsert.addBindValue(encode(stored));
        if (!upsert.exec())
            rollBack(QStringLiteral("write ") + path, upsert.lastError().text());
        written.insert(path, stored);
    }
    QSqlQuery commit(db);
    // A COMMIT that fails can leave the transaction open, for instance when the file is busy, so
    // it is rolled back as well.
    if (!commit.exec(QStringLiteral("COMMIT")))
        rollBack(QStringLiteral("commit"), commit.lastError().text());
}

QByteArray EmbeddedDocumentDatabase::encode(const CloudFields &fields)
{
    QCborMap map;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        map.insert(it.key(), toCbor(it.value()));
    return map.toCborValue().toCbor();
}

CloudFields EmbeddedDocumentDatabase::decode(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    // Empty input is a parse error, and well-formed CBOR whose root is no map is refused too,
    // since encode() writes a map even for no fields.
    if (error.error != QCborError::NoError || !value.isMap())
        throw CloudDocumentsError(CloudDocumentsError::Code::Internal,
                                  QStringLiteral("A stored document is damaged: %1").arg(error.errorString()));
    CloudFields fields;
    const QCborMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        fields.insert(it.key().toString(), fromCbor(it.value()));
    return fields;
}

} // namespace quillbox
