#pragma once

#include "Quillbox/platform/cloud/CloudDocuments.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace quillbox::test {

// Wraps a document database and makes chosen operations fail, wait or vanish, recording every
// call. Installs itself as CloudDocuments::shared() while it lives and gives the place back to
// the wrapped database afterwards.
class FaultInjectingCloudDocuments : public CloudDocuments
{
public:
    enum class Operation {
        GetDocument,
        GetDocuments,
        SetMerge,
        SetMergeWithoutWaiting,
        DeleteDocument,
        DeleteDocumentWithoutWaiting,
        Commit,
        AddListener,
        Any,
    };
    struct Call {
        Operation operation;
        // The document or collection; empty for a commit.
        QString path;
        // The number of writes of a commit; 1 for other writes, 0 for reads.
        qsizetype writes = 0;
        // Failed or dropped here, never reaching the wrapped database.
        bool injected = false;
    };

    explicit FaultInjectingCloudDocuments(CloudDocuments &inner);
    ~FaultInjectingCloudDocuments() override;

    // The operation of that kind that comes after `skip` others of its kind throws the error
    // instead of running. For a write nobody waits for, failing means it is dropped; a failed
    // listener reports the error once at the next event-loop turn and hears nothing more.
    void failNext(Operation operation, int skip = 0,
                  CloudDocumentsError error = CloudDocumentsError(CloudDocumentsError::Code::Unavailable,
                                                                  QStringLiteral("The service is unavailable.")));
    // The next operation of that kind waits this long on the shared scheduler before it runs.
    void delayNext(Operation operation, std::chrono::milliseconds delay);
    // The next writes nobody waits for (sets and deletes) are dropped silently.
    void dropNextUnawaitedWrites(int count = 1);
    // Runs the event loop until no operation that came through here is running, awaited or not.
    // Operations overlap on a networked backend, so a read sent after a write nobody waits for may
    // overtake it. The destructor waits too, so that nothing runs on into the next test.
    bool waitUntilSettled(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QList<Call> &calls() const;
    int callCount(Operation operation) const;
    // The sizes of the commits that reached the wrapped database, in order.
    QList<qsizetype> committedBatchSizes() const;
    void clearCalls();

protected:
    QCoro::Task<CloudDocumentSnapshot> readDocument(CloudDocumentReference reference) override;
    QCoro::Task<CloudQuerySnapshot> readDocuments(CloudQuery query) override;
    QCoro::Task<> writeMerge(CloudDocumentReference reference, CloudFields fields) override;
    void writeMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields) override;
    QCoro::Task<> removeDocument(CloudDocumentReference reference) override;
    void removeDocumentWithoutWaiting(CloudDocumentReference reference) override;
    QCoro::Task<> commitBatch(CloudWriteBatch batch) override;
    CloudListenerRegistration listenToDocument(CloudDocumentReference reference, DocumentListener listener) override;
    CloudListenerRegistration listenToQuery(CloudQuery query, QueryListener listener) override;

private:
    struct Failure {
        Operation operation;
        int skip;
        CloudDocumentsError error;
    };
    struct Delay {
        Operation operation;
        std::chrono::milliseconds delay;
    };

    // Records the call; gives the error to throw, if one is due.
    std::optional<CloudDocumentsError> enter(Operation operation, const QString &path, qsizetype writes);
    std::chrono::milliseconds takeDelay(Operation operation);
    bool takeDrop();
    static CloudListenerRegistration refuse(std::function<void()> report);
    QCoro::Task<> wait(std::chrono::milliseconds delay);
    // Held by every operation while it runs.
    std::shared_ptr<void> running() const;
    // Runs the write unobserved, as running while it runs.
    void runUnawaited(QCoro::Task<> write);

    CloudDocuments &m_inner;
    QList<Failure> m_failures;
    QList<Delay> m_delays;
    int m_drops = 0;
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
    QList<Call> m_calls;
};

} // namespace quillbox::test
