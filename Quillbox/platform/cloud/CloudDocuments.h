#pragma once

#include "Quillbox/platform/cloud/CloudCollectionReference.h"
#include "Quillbox/platform/cloud/CloudDocumentReference.h"
#include "Quillbox/platform/cloud/CloudDocumentSnapshot.h"
#include "Quillbox/platform/cloud/CloudDocumentsError.h"
#include "Quillbox/platform/cloud/CloudListenerRegistration.h"
#include "Quillbox/platform/cloud/CloudQuery.h"
#include "Quillbox/platform/cloud/CloudValue.h"
#include "Quillbox/platform/cloud/CloudWriteBatch.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quillbox {

// The cloud document database: collections of documents with typed fields. Every operation is
// called on the GUI thread; awaited ones resume there and end with their result or throw a
// CloudDocumentsError. Writes always merge: the given fields replace stored ones, the others stay,
// and a missing document is created.
class CloudDocuments
{
public:
    // Exactly one of the two is set.
    using DocumentListener
        = std::function<void(const std::optional<CloudDocumentSnapshot> &, const std::optional<CloudDocumentsError> &)>;
    using QueryListener
        = std::function<void(const std::optional<CloudQuerySnapshot> &, const std::optional<CloudDocumentsError> &)>;

    virtual ~CloudDocuments();

    // A top-level collection ("users", "settings"). Reads nothing.
    static CloudCollectionReference collection(const QString &name);

    QCoro::Task<CloudDocumentSnapshot> getDocument(CloudDocumentReference reference);
    QCoro::Task<CloudQuerySnapshot> getDocuments(CloudQuery query);

    QCoro::Task<> setMerge(CloudDocumentReference reference, CloudFields fields);
    // Starts the write and returns; its outcome is never observed.
    void setMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields);
    QCoro::Task<> deleteDocument(CloudDocumentReference reference);
    // Starts the delete and returns; its outcome is never observed.
    void deleteDocumentWithoutWaiting(CloudDocumentReference reference);
    QCoro::Task<> commit(CloudWriteBatch batch);

    // The listener is called on the GUI thread with the current state at the next event-loop turn
    // after registration, then after every committed change of the document or collection, until
    // the registration is removed. A refused read reports the error once and ends the listening.
    CloudListenerRegistration addDocumentListener(CloudDocumentReference reference, DocumentListener listener);
    CloudListenerRegistration addQueryListener(CloudQuery query, QueryListener listener);

    // The process-wide database: the embedded one unless the app shell or a test installed another,
    // which its installer keeps alive.
    static CloudDocuments &shared();
    static void setShared(CloudDocuments *documents);

protected:
    // The implementations. The public calls are plain functions that forward here, so a caller may
    // pass braced field lists: GCC 12 destroys braced temporaries passed straight to a coroutine twice.
    virtual QCoro::Task<CloudDocumentSnapshot> readDocument(CloudDocumentReference reference) = 0;
    virtual QCoro::Task<CloudQuerySnapshot> readDocuments(CloudQuery query) = 0;
    virtual QCoro::Task<> writeMerge(CloudDocumentReference reference, CloudFields fields) = 0;
    // A write nobody waits for is the awaited one run unobserved, unless a backend knows better.
    virtual void writeMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields);
    virtual QCoro::Task<> removeDocument(CloudDocumentReference reference) = 0;
    virtual void removeDocumentWithoutWaiting(CloudDocumentReference reference);
    virtual QCoro::Task<> commitBatch(CloudWriteBatch batch) = 0;
    virtual CloudListenerRegistration listenToDocument(CloudDocumentReference reference, DocumentListener listener) = 0;
    virtual CloudListenerRegistration listenToQuery(CloudQuery query, QueryListener listener) = 0;
};

} // namespace quillbox
