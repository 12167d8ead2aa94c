#pragma once

#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/cloud/EmbeddedDocumentDatabase.h"

#include <QObject>
#include <QThreadPool>

#include <map>
#include <memory>
#include <variant>

namespace quillbox {

// The default document database: an SQLite file read and written on one worker thread, with
// listeners in this process. Its access rule is the one a real project's security rules hold:
// the signed-in user reads and writes only below users/{uid}, and reads the "settings"
// collection; everything else is refused with CloudDocumentsError::Code::PermissionDenied.
class EmbeddedCloudDocuments : public QObject, public CloudDocuments
{
    Q_OBJECT
    Q_DISABLE_COPY(EmbeddedCloudDocuments)

public:
    explicit EmbeddedCloudDocuments(QString path = defaultPath(), QObject *parent = nullptr);
    ~EmbeddedCloudDocuments() override;

    // $XDG_DATA_HOME/quillbox/cloud-documents.sqlite
    static QString defaultPath();

    // The console's write, outside the access rule: how the "settings" collection is provisioned
    // and how tests place another user's documents.
    QCoro::Task<> setMergeAsAdministrator(CloudDocumentReference reference, CloudFields fields);

protected:
    QCoro::Task<CloudDocumentSnapshot> readDocument(CloudDocumentReference reference) override;
    QCoro::Task<CloudQuerySnapshot> readDocuments(CloudQuery query) override;
    QCoro::Task<> writeMerge(CloudDocumentReference reference, CloudFields fields) override;
    QCoro::Task<> removeDocument(CloudDocumentReference reference) override;
    QCoro::Task<> commitBatch(CloudWriteBatch batch) override;
    CloudListenerRegistration listenToDocument(CloudDocumentReference reference, DocumentListener listener) override;
    CloudListenerRegistration listenToQuery(CloudQuery query, QueryListener listener) override;

private:
    enum class Access { Read, Write };
    using Operation = EmbeddedDocumentDatabase::Operation;
    struct Listener {
        std::variant<CloudDocumentReference, CloudQuery> target;
        DocumentListener onDocument;
        QueryListener onQuery;
        // Reads are numbered as they are asked for. An answer can come back after a later one (one
        // that was ready at once is handed over at once, an earlier one waits its turn in the event
        // queue): it is older news and is dropped.
        quint64 reads = 0;
        quint64 answered = 0;
    };
    using ListenerId = quint64;

    QCoro::Task<> write(QList<Operation> operations, bool checkAccess);
    void checkAccess(const QStringList &segments, bool isDocument, Access access) const;
    ListenerId addListener(Listener listener);
    CloudListenerRegistration registrationFor(ListenerId id);
    void refresh(ListenerId id);
    // The listener the read was for, marked answered up to it; none once the listener went or a
    // later read answered first.
    Listener *answerable(ListenerId id, quint64 read);
    void notifyChanged(const QList<QStringList> &documents);

    QThreadPool m_worker;
    std::shared_ptr<EmbeddedDocumentDatabase> m_database;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextListener = 1;
};

} // namespace quillbox
