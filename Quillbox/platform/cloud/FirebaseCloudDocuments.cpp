/*
 * Speaks Firestore's REST protocol for document reads, collection listings, filtered queries and
 * atomic commits, and builds change listeners out of repeated reads. Reads and commits meet in
 * send(), which adds the token and turns failures into CloudDocumentsError; the error's code then
 * decides whether a listener goes on or ends. Commits first take a turn in a queue that is shared
 * with the client but can outlive it, and a successful commit wakes the listeners it touches.
 * Coroutines may resume after the client is destroyed or a listener removed, so they check a
 * QPointer and look listeners up by id again after a suspension.
 */
#include "Quillbox/platform/cloud/FirebaseCloudDocuments.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/cloud/CloudAuthError.h"
#include "Quillbox/platform/cloud/FirestoreJson.h"
#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/network/URLError.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <deque>
#include <utility>

namespace quillbox {

namespace {

Q_LOGGING_CATEGORY(lcFirestore, "platform.cloud")

using Code = CloudDocumentsError::Code;

// Sorts the service's status into what a caller can act on. The choice matters to listeners:
// pollOnce() retries after Unavailable and ends the listening on the other codes, so moving a
// status between groups changes whether listeners survive it. An empty or unknown status becomes
// Internal.
Code codeFor(const QString &status)
{
    if (status == QLatin1String("PERMISSION_DENIED") || status == QLatin1String("UNAUTHENTICATED"))
        return Code::PermissionDenied;
    if (status == QLatin1String("INVALID_ARGUMENT") || status == QLatin1String("FAILED_PRECONDITION")
        || status == QLatin1String("OUT_OF_RANGE") || status == QLatin1String("NOT_FOUND")
        || status == QLatin1String("ALREADY_EXISTS"))
        return Code::InvalidArgument;
    if (status == QLatin1String("UNAVAILABLE") || status == QLatin1String("DEADLINE_EXCEEDED")
        || status == QLatin1String("RESOURCE_EXHAUSTED") || status == QLatin1String("ABORTED"))
        return Code::Unavailable;
    return Code::Internal;
}

CloudDocumentsError invalidPath(const QString &path)
{
    return CloudDocumentsError(Code::InvalidArgument, QStringLiteral("\"%1\" is not a valid path.").arg(path));
}

// What a request of a client that was destroyed meanwhile ends with: its answer has no client left.
CloudDocumentsError clientClosed()
{
    return CloudDocumentsError(Code::Unavailable, QStringLiteral("The database client was closed."));
}

// The default token source: the signed-in user's ID token, none without a user.
QCoro::Task<std::optional<QString>> signedInUserToken(bool forceRefresh)
{
    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
    if (!user)
        co_return std::nullopt;
    // Callers of a read or commit, pollOnce() among them, catch CloudDocumentsError, so an
    // authentication failure is translated here instead of passing through send() as a foreign
    // type.
    try {
        auto token = CloudAuth::shared().idToken(*user, forceRefresh);
        co_return co_await token;
    } catch (const CloudAuthError &error) {
        throw CloudDocumentsError(Code::PermissionDenied,
                                  QStringLiteral("No ID token for the request: %1").arg(error.description()));
    }
}

QJsonObject filterFor(const CloudQuery::EqualityFilter &filter)
{
    const QJsonObject field{{QStringLiteral("fieldPath"), FirestoreJson::fieldPath(filter.field)}};
    // Equality with null or NaN is spelled as a unary filter.
    const bool isNull = filter.value.isNull();
    const bool isNaN = filter.value.type() == CloudValue::Type::Double && std::isnan(filter.value.toDouble());
    if (isNull || isNaN)
        return {{QStringLiteral("unaryFilter"),
                 QJsonObject{{QStringLiteral("op"), isNull ? QStringLiteral("IS_NULL") : QStringLiteral("IS_NAN")},
                             {QStringLiteral("field"), field}}}};
    return {{QStringLiteral("fieldFilter"),
             QJsonObject{{QStringLiteral("field"), field},
                         {QStringLiteral("op"), QStringLiteral("EQUAL")},
                         {QStringLiteral("value"), FirestoreJson::encode(filter.value)}}}};
}

// Refuses a write before anything is sent: an empty name has no field path to address. Throws at
// the first one found; an empty map passes.
void checkFieldNames(const CloudDocumentReference &reference, const CloudFields &fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key().isEmpty())
            throw CloudDocumentsError(Code::InvalidArgument,
                                      QStringLiteral("A field of \"%1\" has no name.").arg(reference.path()));
    }
}

} // namespace

// One commit at a time: the others wait in the order they were made.
struct FirebaseCloudDocuments::WriteQueue {
    // True from the moment a commit takes the turn until passOn() finds nobody waiting, including
    // the time a handed-over turn is still posted on the main queue. A commit made in that gap
    // therefore lines up instead of overtaking.
    bool busy = false;
    // Suspended commits, oldest first. Each handle is taken out before it is resumed, so none is
    // resumed twice.
    std::deque<std::coroutine_handle<>> waiting;

    // co_await takes the turn, now or when the commits before have passed it on.
    struct Turn {
        WriteQueue &queue;
        // Reads the old flag and sets it in one step. With commits A, B and C made in a row, A
        // finds false and goes on without suspending; B and C find true, leave it true, and are
        // queued by await_suspend().
        bool await_ready() const noexcept { return !std::exchange(queue.busy, true); }
        void await_suspend(std::coroutine_handle<> handle) { queue.waiting.push_back(handle); }
        void await_resume() const noexcept { }
    };
    Turn turn() { return Turn{*this}; }

    // Must be called exactly once by each commit that got the turn, or the later ones wait
    // forever. It takes the shared pointer so that the posted resumption keeps the queue alive
    // even when the client is gone.
    static void passOn(const std::shared_ptr<WriteQueue> &queue)
    {
        if (queue->waiting.empty()) {
            queue->busy = false;
            return;
        }
        const std::coroutine_handle<> next = queue->waiting.front();
        queue->waiting.pop_front();
        // The queue stays busy: the turn goes to the next commit, on a fresh stack.
        MainQueue::post([queue, next] { next.resume(); });
    }
};

// An empty token source is replaced here, so send() can call m_tokens without testing it.
FirebaseCloudDocuments::FirebaseCloudDocuments(Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_projectId(std::move(configuration.projectId))
    , m_tokens(configuration.tokens ? std::move(configuration.tokens) : TokenSource(signedInUserToken))
    , m_pageSize(configuration.pageSize)
    , m_pageLimit(configuration.pageLimit)
    , m_documentLimit(configuration.documentLimit)
    , m_listingSizeLimit(configuration.listingSizeLimit)
    , m_writes(std::make_shared<WriteQueue>())
{
    const std::optional<QString> emulator = FirebaseRest::emulatorHost("FIRESTORE_EMULATOR_HOST");
    // The base ends in a slash because url() appends the path to it without a separator.
    m_base = emulator ? QStringLiteral("http://%1/v1/").arg(*emulator)
                      : QStringLiteral("https://firestore.googleapis.com/v1/");
}

// Only timers need cancelling. Posted polls, registrations and running reads hold a QPointer and
// find it null, and commits still waiting for their turn get it later and end with clientClosed().
FirebaseCloudDocuments::~FirebaseCloudDocuments()
{
    for (const auto &[id, listener] : m_listeners) {
        if (listener.timer)
            Scheduler::shared().cancel(listener.timer);
    }
}

// The resource name as it stands in request and answer bodies, so its segments are not
// percent-encoded, unlike those in url(). Without segments it is the root of the documents, with
// no trailing slash.
QString FirebaseCloudDocuments::documentName(const QStringList &segments) const
{
    QString name = QStringLiteral("projects/%1/databases/(default)/documents").arg(m_projectId);
    for (const QString &segment : segments)
        name += QLatin1Char('/') + segment;
    return name;
}

// Each segment is encoded on its own, so a slash or question mark inside an ID cannot split the
// path: "a/b" becomes "a%2Fb". The suffix is appended as it is and must already be encoded, since
// the whole is parsed strictly.
QUrl FirebaseCloudDocuments::url(const QStringList &segments, const QString &suffix) const
{
    QByteArray path = QStringLiteral("projects/%1/databases/(default)/documents").arg(m_projectId).toUtf8();
    for (const QString &segment : segments)
        path += '/' + QUrl::toPercentEncoding(segment);
    return QUrl::fromEncoded(m_base.toUtf8() + path + suffix.toUtf8(), QUrl::StrictMode);
}

QCoro::Task<FirebaseRest::Reply> FirebaseCloudDocuments::send(URLRequest request, bool idempotent)
{
    QPointer<FirebaseCloudDocuments> self(this);
    // A copy, so that the second attempt can ask for a token even if the client is destroyed while
    // the first is under way.
    const TokenSource tokens = m_tokens;
    request.timeout = requestTimeout;
    request.deadline = requestDeadline;
    request.maximumBodySize = maximumAnswerSize;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool forceRefresh = attempt > 0;
        auto tokenTask = tokens(forceRefresh);
        const std::optional<QString> token = co_await tokenTask;
        if (token)
            request.setHeader("Authorization", "Bearer " + token->toUtf8());
        FirebaseRest::Reply reply;
        try {
            auto sent = FirebaseRest::send(request, idempotent);
            reply = co_await sent;
        } catch (const URLError &error) {
            // Unavailable is the code that keeps a listener polling through a network failure.
            throw CloudDocumentsError(Code::Unavailable,
                                      QStringLiteral("The database could not be reached: %1").arg(error.description()));
        }
        // What a 404 means depends on the request, so it is left to the caller: readDocument()
        // makes it a missing document, commitWrites() an error.
        if (reply.isSuccess() || reply.statusCode == 404)
            co_return reply;
        // An expired token is refused before anything is done: asking again with a fresh one is safe.
        if (reply.statusCode == 401 && token && !forceRefresh)
            continue;
        throw CloudDocumentsError(codeFor(reply.errorStatus), reply.errorMessage);
    }
    // The second pass has forceRefresh set, so it cannot reach the continue: it returns or throws.
    Q_UNREACHABLE();
}

// Turns the full resource name back into a reference by cutting off this project's prefix:
// "projects/p/databases/(default)/documents/books/b1" gives the segments "books" and "b1". A
// missing name reads as an empty string and fails the prefix test; missing fields give an empty
// map.
CloudDocumentSnapshot FirebaseCloudDocuments::snapshotOf(const QJsonObject &document) const
{
    const QString prefix = documentName({}) + QLatin1Char('/');
    const QString name = document.value(QLatin1String("name")).toString();
    if (!name.startsWith(prefix))
        throw CloudDocumentsError(Code::Decoding,
                                  QStringLiteral("The database sent a document named \"%1\".").arg(name));
    return CloudDocumentSnapshot(CloudDocumentReference(name.mid(prefix.size()).split(u'/')),
                                 FirestoreJson::decodeFields(document.value(QLatin1String("fields")).toObject()));
}

QCoro::Task<CloudDocumentSnapshot> FirebaseCloudDocuments::readDocument(CloudDocumentReference reference)
{
    if (!reference.isValid())
        throw invalidPath(reference.path());
    QPointer<FirebaseCloudDocuments> self(this);
    URLRequest request;
    request.url = url(reference.segments());
    auto sent = send(request, true);
    const FirebaseRest::Reply reply = co_await sent;
    // snapshotOf() reads the project ID from this object, so the client must still exist here.
    if (!self)
        throw clientClosed();
    // A missing document is an answer and not an error: the snapshot has the reference but no
    // fields.
    if (reply.statusCode == 404)
        co_return CloudDocumentSnapshot(reference, std::nullopt);
    co_return snapshotOf(reply.body);
}

// Takes one of two routes. A query with a filter is a single runQuery request, bounded by the size
// limit of one answer; one without a filter lists the collection page by page under the limits on
// pages, documents and bytes. A failure on either route throws, so a caller gets the whole result
// or nothing.
QCoro::Task<CloudQuerySnapshot> FirebaseCloudDocuments::readDocuments(CloudQuery query)
{
    const QStringList &collection = query.collectionSegments();
    if (!CloudCollectionReference(collection).isValid())
        throw invalidPath(query.collectionPath());
    QPointer<FirebaseCloudDocuments> self(this);
    CloudQuerySnapshot snapshot;
    if (const std::optional<CloudQuery::EqualityFilter> &filter = query.filter()) {
        const QJsonObject structuredQuery{
            {QStringLiteral("from"), QJsonArray{QJsonObject{{QStringLiteral("collectionId"), collection.last()}}}},
            {QStringLiteral("where"), filterFor(*filter)},
        };
        // The query is addressed to the parent of the collection, and the body names the
        // collection by its last segment. For "users/u1/books" the path ends in
        // "users/u1:runQuery" with the collection ID "books"; for a top-level collection the
        // parent is the documents root.
        auto sent
            = send(FirebaseRest::jsonRequest(url(collection.mid(0, collection.size() - 1), QStringLiteral(":runQuery")),
                                             {{QStringLiteral("structuredQuery"), structuredQuery}}),
                   true);
        const FirebaseRest::Reply reply = co_await sent;
        if (!self)
            throw clientClosed();
        // One entry per document, plus entries that only carry the read time.
        for (const QJsonValue &entry : reply.array) {
            const QJsonObject document = entry.toObject().value(QLatin1String("document")).toObject();
            if (!document.isEmpty())
                snapshot.documents.append(snapshotOf(document));
        }
    } else {
        QString pageToken;
        // A server that sends a token it sent before, or never stops sending one, would page forever.
        QSet<QString> pageTokens;
        qint64 listed = 0;
        // Nothing of a listing cut short is handed out: the read fails as a whole.
        const auto stopped = [&](const QString &why) {
            return CloudDocumentsError(
                Code::Decoding,
                QStringLiteral("The database %1 \"%2\"; the read was stopped.").arg(why, query.collectionPath()));
        };
        do {
            // Each page read adds one new token to the set, so its size is the number of pages so
            // far. With a limit of 2, the sizes 0 and 1 let two pages through, and a third is
            // refused before it is requested.
            if (pageTokens.size() >= m_pageLimit)
                throw CloudDocumentsError(
                    Code::Decoding,
                    QStringLiteral("The database listed %1 pages of \"%2\" and did not end; the read was stopped.")
                        .arg(m_pageLimit)
                        .arg(query.collectionPath()));
            QUrlQuery parameters{{QStringLiteral("pageSize"), QString::number(m_pageSize)}};
            // QUrlQuery leaves a plus sign as it is, which a server may read as a space, so the
            // token is encoded before it goes in.
            if (!pageToken.isEmpty())
                parameters.addQueryItem(QStringLiteral("pageToken"),
                                        QString::fromLatin1(QUrl::toPercentEncoding(pageToken)));
            URLRequest request;
            request.url = url(collection, QLatin1Char('?') + parameters.query(QUrl::FullyEncoded));
            auto sent = send(request, true);
            const FirebaseRest::Reply reply = co_await sent;
            if (!self)
                throw clientClosed();
            // Counted across all pages, and checked before the page's documents are decoded and
            // kept.
            listed += reply.size;
            if (listed > m_listingSizeLimit)
                throw stopped(QStringLiteral("listed more than %1 MiB of").arg(m_listingSizeLimit / (1024 * 1024)));
            const QJsonArray page = reply.body.value(QLatin1String("documents")).toArray();
            if (snapshot.documents.size() + page.size() > m_documentLimit)
                throw stopped(QStringLiteral("listed more than %1 documents of").arg(m_documentLimit));
            for (const QJsonValue &document : page)
                snapshot.documents.append(snapshotOf(document.toObject()));
            pageToken = reply.body.value(QLatin1String("nextPageToken")).toString();
            // Checked before the token is stored in the set, which keeps every token until the
            // listing ends. A missing token reads as empty, passes, and ends the loop.
            if (pageToken.size() > maximumPageTokenLength)
                throw stopped(
                    QStringLiteral("sent a page token longer than %1 KiB for").arg(maximumPageTokenLength / 1024));
            // The set catches a longer cycle too: with tokens A, B, A the third answer is refused.
            // An empty token ends the loop, so it cannot be found here as a repeat.
            if (pageTokens.contains(pageToken))
                throw CloudDocumentsError(
                    Code::Decoding,
                    QStringLiteral("The database sent a page of \"%1\" again; the read was stopped.")
                        .arg(query.collectionPath()));
            pageTokens.insert(pageToken);
        } while (!pageToken.isEmpty());
    }
    // Both routes end in the same order by document ID, whatever order the service answered in.
    std::stable_sort(
        snapshot.documents.begin(), snapshot.documents.end(),
        [](const CloudDocumentSnapshot &a, const CloudDocumentSnapshot &b) { return a.documentId() < b.documentId(); });
    co_return snapshot;
}

// A plain function that hands on the task of commitWrites(). QCoro starts a coroutine at once, so
// the write has taken its place in the queue when this returns, and the order of calls is the
// order of commits.
QCoro::Task<> FirebaseCloudDocuments::writeMerge(CloudDocumentReference reference, CloudFields fields)
{
    QList<PendingWrite> writes{PendingWrite{std::move(reference), std::move(fields)}};
    return commitWrites(std::move(writes));
}

QCoro::Task<> FirebaseCloudDocuments::removeDocument(CloudDocumentReference reference)
{
    // The absent field map is what marks the write as a delete.
    QList<PendingWrite> writes{PendingWrite{std::move(reference), std::nullopt}};
    return commitWrites(std::move(writes));
}

QCoro::Task<> FirebaseCloudDocuments::commitBatch(CloudWriteBatch batch)
{
    QList<PendingWrite> writes;
    writes.reserve(batch.size());
    for (const CloudWriteBatch::Write &write : batch.writes())
        writes.append(PendingWrite{write.reference, write.fields});
    return commitWrites(std::move(writes));
}

// Encodes and checks everything first, then waits for the turn, sends, and tells the listeners. An
// invalid path or field name anywhere in the list fails the call before any of it is sent.
QCoro::Task<> FirebaseCloudDocuments::commitWrites(QList<PendingWrite> writes)
{
    QJsonArray encoded;
    QList<QStringList> documents;
    bool idempotent = true;
    for (const PendingWrite &write : writes) {
        if (!write.reference.isValid())
            throw invalidPath(write.reference.path());
        documents.append(write.reference.segments());
        const QString name = documentName(write.reference.segments());
        if (!write.fields) {
            encoded.append(QJsonObject{{QStringLiteral("delete"), name}});
            continue;
        }
        checkFieldNames(write.reference, *write.fields);
        CloudFields values;
        QJsonArray mask;
        QJsonArray transforms;
        // Splits the fields by kind. For a title "A", a server timestamp "opened" and an increment
        // "count", the title goes into the values and the mask, while the other two become
        // transforms and stay out of both. The mask makes the update a merge: fields it does not
        // name keep their stored values.
        for (auto it = write.fields->begin(); it != write.fields->end(); ++it) {
            const QString path = FirestoreJson::fieldPath(it.key());
            if (it.value().type() == CloudValue::Type::ServerTimestamp) {
                transforms.append(QJsonObject{{QStringLiteral("fieldPath"), path},
                                              {QStringLiteral("setToServerValue"), QStringLiteral("REQUEST_TIME")}});
            } else if (it.value().type() == CloudValue::Type::Increment) {
                transforms.append(QJsonObject{
                    {QStringLiteral("fieldPath"), path},
                    {QStringLiteral("increment"), FirestoreJson::encode(CloudValue(it.value().incrementAmount()))}});
                // One increment makes the whole commit unrepeatable, since all its writes travel
                // in one request.
                idempotent = false;
            } else {
                values.insert(it.key(), it.value());
                mask.append(path);
            }
        }
        QJsonObject entry{
            {QStringLiteral("update"),
             QJsonObject{{QStringLiteral("name"), name},
                         {QStringLiteral("fields"), FirestoreJson::encodeFields(values)}}},
            {QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}}},
        };
        if (!transforms.isEmpty())
            entry.insert(QStringLiteral("updateTransforms"), transforms);
        encoded.append(entry);
    }
    // An empty batch succeeds without a request, a turn in the queue or a notification.
    if (encoded.isEmpty())
        co_return;
    QPointer<FirebaseCloudDocuments> self(this);
    // One commit: the database applies all of the writes or none.
    const URLRequest request
        = FirebaseRest::jsonRequest(url({}, QStringLiteral(":commit")), {{QStringLiteral("writes"), encoded}});
    // Held by this coroutine because the client, and its own pointer to the queue, may be gone
    // before the turn comes.
    const std::shared_ptr<WriteQueue> queue = m_writes;
    co_await queue->turn();
    // Made only once the turn is held, and run on every way out, so a commit that throws still
    // lets the next one go.
    const auto passOn = qScopeGuard([queue] { WriteQueue::passOn(queue); });
    // The client was destroyed during the wait: the write is not sent, and the guard passes the
    // turn on.
    if (!self)
        throw clientClosed();
    auto sent = self->send(request, idempotent);
    const FirebaseRest::Reply reply = co_await sent;
    if (reply.statusCode == 404)
        throw CloudDocumentsError(Code::InvalidArgument, reply.errorMessage);
    // By now the commit has been applied, so a client destroyed meanwhile is no error here, unlike
    // in the reads; there are just no listeners left to tell.
    if (self)
        self->notifyChanged(documents);
}

CloudListenerRegistration FirebaseCloudDocuments::listenToDocument(CloudDocumentReference reference,
                                                                   DocumentListener listener)
{
    // The target and the callback must match in kind: pollOnce() picks the read by the target but
    // the callback by whether onDocument is set.
    Listener entry;
    entry.target = std::move(reference);
    entry.onDocument = std::move(listener);
    return addListener(std::move(entry));
}

CloudListenerRegistration FirebaseCloudDocuments::listenToQuery(CloudQuery query, QueryListener listener)
{
    Listener entry;
    entry.target = std::move(query);
    entry.onQuery = std::move(listener);
    return addListener(std::move(entry));
}

CloudListenerRegistration FirebaseCloudDocuments::addListener(Listener listener)
{
    const ListenerId id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    // Posted and not called directly, so the caller has its registration before the listener can
    // first be called.
    MainQueue::post([self = QPointer<FirebaseCloudDocuments>(this), id]() {
        if (self)
            self->poll(id);
    });
    return CloudListenerRegistration([self = QPointer<FirebaseCloudDocuments>(this), id]() {
        if (!self)
            return;
        // The listener may already be gone, ended by a refused read or by an earlier call, and
        // removing it again does nothing. Removal during a read is allowed: pollOnce() then finds
        // no entry and drops the result.
        const auto found = self->m_listeners.find(id);
        if (found == self->m_listeners.end())
            return;
        if (found->second.timer)
            Scheduler::shared().cancel(found->second.timer);
        self->m_listeners.erase(found);
    });
}

// The one way to start a listener's read, used for the first read, the timer and local writes
// alike. An id that no longer exists is ignored, so callers need not check it.
void FirebaseCloudDocuments::poll(ListenerId id)
{
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end())
        return;
    Listener &listener = found->second;
    if (listener.reading) {
        // What is being read may predate the change: read once more when it is in.
        listener.readAgain = true;
        return;
    }
    // A local write can ask for a read before the timer is due; the waiting one is cancelled so
    // that it does not add a second chain of polls. Zero stands for no timer.
    if (listener.timer) {
        Scheduler::shared().cancel(listener.timer);
        listener.timer = 0;
    }
    listener.reading = true;
    // The task is dropped on purpose: a QCoro coroutine runs on without it.
    pollOnce(id);
}

QCoro::Task<> FirebaseCloudDocuments::pollOnce(ListenerId id)
{
    QPointer<FirebaseCloudDocuments> self(this);
    std::variant<CloudDocumentSnapshot, CloudQuerySnapshot> current;
    std::optional<CloudDocumentsError> failure;
    try {
        // This reference is good only until the read suspends, because the listener may be removed
        // meanwhile. The target is copied into the read's own parameter.
        const Listener &listener = m_listeners.at(id);
        if (const auto *reference = std::get_if<CloudDocumentReference>(&listener.target)) {
            auto read = readDocument(*reference);
            current = co_await read;
        } else {
            auto read = readDocuments(std::get<CloudQuery>(listener.target));
            current = co_await read;
        }
    } catch (const CloudDocumentsError &error) {
        failure = error;
    }
    if (!self)
        co_return;
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end())
        co_return;
    Listener &listener = found->second;
    // Cleared before the callback, so that a change reported from inside it starts a new read.
    listener.reading = false;
    if (failure && failure->code() != Code::Unavailable) {
        // A refused read ends the listening.
        const Listener ended = listener;
        m_listeners.erase(found);
        if (ended.onDocument)
            ended.onDocument(std::nullopt, failure);
        else
            ended.onQuery(std::nullopt, failure);
        co_return;
    }
    if (failure) {
        // Offline: keep the last state and try again later.
        qCDebug(lcFirestore) << "A listener's poll failed:" << failure->description();
        // Doubling from 10 s gives 20, 40, then 60, where 80 is cut to the maximum. The listener
        // is not told of the failure.
        listener.interval = std::min(listener.interval * 2, std::chrono::seconds(maximumPollInterval));
    } else if (listener.seen != current) {
        listener.seen = current;
        listener.interval = pollInterval;
        // The callback may remove its own listener, which would destroy the function while it
        // runs; the copy keeps it alive.
        const Listener called = listener;
        if (called.onDocument)
            called.onDocument(std::get<CloudDocumentSnapshot>(current), std::nullopt);
        else
            called.onQuery(std::get<CloudQuerySnapshot>(current), std::nullopt);
    } else {
        listener.interval = std::min(listener.interval * 2, std::chrono::seconds(maximumPollInterval));
    }
    // The callback may have removed the listener.
    const auto after = m_listeners.find(id);
    if (after == m_listeners.end())
        co_return;
    // A write came in during the read, so what was just read may be old: read again now, without
    // waiting out the interval.
    if (after->second.readAgain) {
        after->second.readAgain = false;
        poll(id);
        co_return;
    }
    after->second.timer = Scheduler::shared().schedule(after->second.interval, [self, id]() {
        if (!self)
            return;
        const auto due = self->m_listeners.find(id);
        if (due == self->m_listeners.end())
            return;
        // This timer has fired, so it is forgotten first; otherwise poll() would try to cancel it.
        due->second.timer = 0;
        self->poll(id);
    });
}

// Works in two passes because poll() may lead to callbacks that add or remove listeners, which
// must not happen while the map is being walked. A listener removed by an earlier poll in the
// second pass is skipped by poll() itself.
void FirebaseCloudDocuments::notifyChanged(const QList<QStringList> &documents)
{
    QList<ListenerId> affected;
    for (auto &[id, listener] : m_listeners) {
        bool touched = false;
        if (const auto *reference = std::get_if<CloudDocumentReference>(&listener.target)) {
            touched = documents.contains(reference->segments());
        } else {
            const CloudQuery &query = std::get<CloudQuery>(listener.target);
            // Only paths are compared, so a query with a filter is read again even when the
            // written document does not match it; pollOnce() then finds nothing new and stays
            // silent.
            touched = std::any_of(documents.begin(), documents.end(),
                                  [&](const QStringList &document) { return query.isInCollection(document); });
        }
        if (touched) {
            listener.interval = pollInterval;
            affected.append(id);
        }
    }
    for (const ListenerId id : affected)
        poll(id);
}

} // namespace quillbox
