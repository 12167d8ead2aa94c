/*
 * Forwards each public read, write and listener call to a matching hook, and holds the
 * process-wide store. Writes that nobody waits for take a longer way by default: their hook calls
 * the waiting version, setMerge() or deleteDocument(), and lets unobserved() absorb the failure.
 */
#include "Quillbox/platform/cloud/CloudDocuments.h"

#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcDocuments, "platform.cloud")

CloudDocuments *s_shared = nullptr;

// Takes the task and the path by value, since both must live in the coroutine after the caller has
// returned. Only CloudDocumentsError is caught here.
QCoro::Task<> unobserved(QCoro::Task<> write, QString path)
{
    try {
        co_await std::move(write);
    } catch (const CloudDocumentsError &error) {
        qCDebug(lcDocuments) << "A write nobody waits for failed:" << path << error.description();
    }
}

} // namespace

CloudDocuments::~CloudDocuments()
{
    // Only the installed store clears the pointer, so destroying another one leaves shared()
    // unchanged.
    if (s_shared == this)
        s_shared = nullptr;
}

CloudCollectionReference CloudDocuments::collection(const QString &name)
{
    return CloudCollectionReference(QStringList{name});
}

QCoro::Task<CloudDocumentSnapshot> CloudDocuments::getDocument(CloudDocumentReference reference)
{
    return readDocument(std::move(reference));
}

QCoro::Task<CloudQuerySnapshot> CloudDocuments::getDocuments(CloudQuery query)
{
    return readDocuments(std::move(query));
}

QCoro::Task<> CloudDocuments::setMerge(CloudDocumentReference reference, CloudFields fields)
{
    return writeMerge(std::move(reference), std::move(fields));
}

// Returns nothing to wait on, so the caller does not learn whether the write succeeded.
void CloudDocuments::setMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields)
{
    writeMergeWithoutWaiting(std::move(reference), std::move(fields));
}

QCoro::Task<> CloudDocuments::deleteDocument(CloudDocumentReference reference)
{
    return removeDocument(std::move(reference));
}

void CloudDocuments::deleteDocumentWithoutWaiting(CloudDocumentReference reference)
{
    removeDocumentWithoutWaiting(std::move(reference));
}

QCoro::Task<> CloudDocuments::commit(CloudWriteBatch batch)
{
    return commitBatch(std::move(batch));
}

CloudListenerRegistration CloudDocuments::addDocumentListener(CloudDocumentReference reference,
                                                              DocumentListener listener)
{
    return listenToDocument(std::move(reference), std::move(listener));
}

CloudListenerRegistration CloudDocuments::addQueryListener(CloudQuery query, QueryListener listener)
{
    return listenToQuery(std::move(query), std::move(listener));
}

CloudDocuments &CloudDocuments::shared()
{
    // Without a configured backend, the embedded one serves; it lives as long as the application.
    if (!s_shared)
        s_shared = new EmbeddedCloudDocuments(EmbeddedCloudDocuments::defaultPath(), QCoreApplication::instance());
    return *s_shared;
}

void CloudDocuments::writeMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields)
{
    // The path is copied out first, because the reference is moved into the write on the next line
    // and the log still needs it.
    const QString path = reference.path();
    // A QCoro task starts running when it is called, and dropping the returned task does not stop
    // it.
    unobserved(setMerge(std::move(reference), std::move(fields)), path);
}

void CloudDocuments::removeDocumentWithoutWaiting(CloudDocumentReference reference)
{
    const QString path = reference.path();
    // Goes through deleteDocument(), so the removal itself is the same as the one a caller waits
    // for.
    unobserved(deleteDocument(std::move(reference)), path);
}

void CloudDocuments::setShared(CloudDocuments *documents)
{
    // The previous store is not deleted. Passing null makes the next shared() create the embedded
    // store.
    s_shared = documents;
}

} // namespace quillbox
