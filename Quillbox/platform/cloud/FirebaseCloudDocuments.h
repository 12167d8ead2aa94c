#pragma once

#include "Quillbox/platform/cloud/CloudDocuments.h"
#include "Quillbox/platform/cloud/FirebaseRest.h"
#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <variant>

namespace quillbox {

// The document database of a Firebase project, over the Firestore REST protocol (v1), or over the
// emulator that FIRESTORE_EMULATOR_HOST names when that is a loopback host. Requests carry the
// signed-in user's ID token; the project's security rules decide what it may read and write.
//
// The REST protocol cannot listen, so a listener polls its document or query while it is attached:
// every 10 s, doubling while nothing changes up to 60 s, and at once after this client's own
// writes. It is called only when what it sees has changed. Writes go out one at a time, in the
// order they were made, so an older write never lands over a newer one. Reads, deletes and writes
// without an increment are retried when the network fails; a write with an increment is sent once,
// since a lost answer would leave open whether it counted.
class FirebaseCloudDocuments : public QObject, public CloudDocuments
{
    Q_OBJECT
    Q_DISABLE_COPY(FirebaseCloudDocuments)

public:
    // The bearer token of a request, none for an unauthenticated one.
    using TokenSource = std::function<QCoro::Task<std::optional<QString>>(bool forceRefresh)>;
    struct Configuration {
        QString projectId;
        // Empty: the ID token of CloudAuth::shared()'s signed-in user.
        TokenSource tokens;
        // Documents per page of a collection read.
        int pageSize = 300;
        // Pages of one collection read; a listing that goes on beyond them fails.
        int pageLimit = 1000;
        // Documents and answer bytes of one collection read, all pages together: far beyond a
        // large library, a listing beyond either fails.
        qsizetype documentLimit = 200'000;
        qint64 listingSizeLimit = 256 * 1024 * 1024;
    };

    static constexpr std::chrono::seconds pollInterval{10};
    static constexpr std::chrono::seconds maximumPollInterval{60};
    // The longest wait for the next data of an answer.
    static constexpr std::chrono::seconds requestTimeout{30};
    // One answer (a document, a page of a listing, a query's documents) is whole within these.
    static constexpr std::chrono::seconds requestDeadline{120};
    static constexpr qint64 maximumAnswerSize = 32 * 1024 * 1024;
    // A page token of a listing beyond this is refused.
    static constexpr qsizetype maximumPageTokenLength = 4 * 1024;

    explicit FirebaseCloudDocuments(Configuration configuration, QObject *parent = nullptr);
    ~FirebaseCloudDocuments() override;

protected:
    QCoro::Task<CloudDocumentSnapshot> readDocument(CloudDocumentReference reference) override;
    QCoro::Task<CloudQuerySnapshot> readDocuments(CloudQuery query) override;
    QCoro::Task<> writeMerge(CloudDocumentReference reference, CloudFields fields) override;
    QCoro::Task<> removeDocument(CloudDocumentReference reference) override;
    QCoro::Task<> commitBatch(CloudWriteBatch batch) override;
    CloudListenerRegistration listenToDocument(CloudDocumentReference reference, DocumentListener listener) override;
    CloudListenerRegistration listenToQuery(CloudQuery query, QueryListener listener) override;

private:
    using ListenerId = quint64;
    struct Listener {
        std::variant<CloudDocumentReference, CloudQuery> target;
        DocumentListener onDocument;
        QueryListener onQuery;
        std::optional<std::variant<CloudDocumentSnapshot, CloudQuerySnapshot>> seen;
        std::chrono::seconds interval = pollInterval;
        Scheduler::TimerId timer = 0;
        bool reading = false;
        bool readAgain = false;
    };
    struct WriteQueue;
    struct PendingWrite {
        CloudDocumentReference reference;
        // None for a delete.
        std::optional<CloudFields> fields;
    };

    QString documentName(const QStringList &segments) const;
    QUrl url(const QStringList &segments, const QString &suffix = {}) const;
    // Sends with the bearer token, once more with a fresh one when it was refused as expired;
    // throws CloudDocumentsError for failures and refusals. A 404 answer is given back.
    QCoro::Task<FirebaseRest::Reply> send(URLRequest request, bool idempotent);
    QCoro::Task<> commitWrites(QList<PendingWrite> writes);
    CloudDocumentSnapshot snapshotOf(const QJsonObject &document) const;

    CloudListenerRegistration addListener(Listener listener);
    void poll(ListenerId id);
    QCoro::Task<> pollOnce(ListenerId id);
    void notifyChanged(const QList<QStringList> &documents);

    QString m_projectId;
    TokenSource m_tokens;
    int m_pageSize;
    int m_pageLimit;
    qsizetype m_documentLimit;
    qint64 m_listingSizeLimit;
    QString m_base;
    // Shared with the commits waiting their turn, which may outlive this client.
    std::shared_ptr<WriteQueue> m_writes;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextListener = 1;
};

} // namespace quillbox
