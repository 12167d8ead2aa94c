#pragma once

#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"
#include "Quillbox/platform/cloud/CloudQuery.h"
#include "Quillbox/platform/cloud/CloudTimestamp.h"
#include "Quillbox/platform/cloud/CloudValue.h"
#include "Quillbox/platform/persistence/SqliteConnection.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace quillbox {

// The SQLite file behind the embedded document database. Each document is one row keyed by its
// collection path and id, its fields kept as typed CBOR. Used on one thread only: the thread
// that first calls it opens the connection, and it must also destroy the object.
class EmbeddedDocumentDatabase
{
public:
    struct Operation {
        enum class Kind { SetMerge, Delete };
        Kind kind;
        CloudDocumentReference reference;
        CloudFields fields;
    };

    explicit EmbeddedDocumentDatabase(QString path);
    ~EmbeddedDocumentDatabase();
    EmbeddedDocumentDatabase(const EmbeddedDocumentDatabase &) = delete;
    EmbeddedDocumentDatabase &operator=(const EmbeddedDocumentDatabase &) = delete;

    // Each throws CloudDocumentsError when the file cannot be read or written.
    CloudDocumentSnapshot read(const CloudDocumentReference &reference);
    CloudQuerySnapshot query(const CloudQuery &query);
    // All operations in one transaction: all of them or none. Server timestamps take the commit
    // time; increments add to the value stored at that moment.
    void write(const QList<Operation> &operations);

    static QByteArray encode(const CloudFields &fields);
    // Throws CloudDocumentsError for bytes that are not a stored document.
    static CloudFields decode(const QByteArray &bytes);

private:
    QSqlDatabase &database();
    void fail(const QString &what, const QString &reason) const;

    SqliteConnection m_file;
};

} // namespace quillbox
