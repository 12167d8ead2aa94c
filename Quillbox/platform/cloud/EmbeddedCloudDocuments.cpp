/*
 * Serves document reads, queries, writes and live listeners from a local database that is used on
 * a single worker thread. A call is checked against the access rules on the calling thread, queued
 * with onWorker(), and its result or error comes back as an Outcome. After a successful write,
 * notifyChanged() picks the listeners it touches and refresh() reads their targets again.
 * Listeners are held by id and looked up anew at each step, because they may be removed while a
 * read is under way.
 */
#include "Quillbox/platform/cloud/EmbeddedCloudDocuments.h"

#include "Quillbox/platform/cloud/CloudAuth.h"
#include "Quillbox/platform/concurrency/MainQueue.h"

#include <QCoroFuture>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>

namespace quillbox {

namespace {

// Carries a failure across threads as a plain value; onWorker() fills exactly one of the two
// members. QtConcurrent passes on only exceptions derived from QException as they are, so the
// job's errors are caught before they reach it.
template<typename T>
struct Outcome {
    std::optional<T> value;
    std::optional<CloudDocumentsError> error;
};

// Runs a job on the worker thread, the only thread that touches the database.
template<typename T, typename Job>
QFuture<Outcome<T>> onWorker(QThreadPool &worker, std::shared_ptr<EmbeddedDocumentDatabase> database, Job job)
{
    // The job holds its own share of the database, so the database stays alive until the job has
    // run.
    return QtConcurrent::run(&worker, [database = std::move(database), job = std::move(job)]() -> Outcome<T> {
        try {
            return Outcome<T>{job(*database), std::nullopt};
        } catch (const CloudDocumentsError &error) {
            return Outcome<T>{std::nullopt, error};
        } catch (const std::exception &error) {
            return Outcome<T>{
                std::nullopt,
                CloudDocumentsError(CloudDocumentsError::Code::Internal, QString::fromUtf8(error.what()))};
        }
    });
}

// Turns an Outcome back into a return value or an exception, on the side that awaits it. Without
// an error the value must be set.
template<typename T>
T valueOf(Outcome<T> outcome)
{
    if (outcome.error)
        throw *outcome.error;
    return std::move(*outcome.value);
}

CloudDocumentsError invalidPath(const QString &path)
{
    return CloudDocumentsError(CloudDocumentsError::Code::InvalidArgument,
                               QStringLiteral("\"%1\" is not a valid path.").arg(path));
}

} // namespace

EmbeddedCloudDocuments::EmbeddedCloudDocuments(QString path, QObject *parent)
    : QObject(parent)
    , m_database(std::make_shared<EmbeddedDocumentDatabase>(std::move(path)))
{
    // One thread also means that jobs run one after another, so a read queued after a write sees
    // what it wrote.
    m_worker.setMaxThreadCount(1);
    // The connection belongs to the worker thread, so that thread must live as long as we do.
    m_worker.setExpiryTimeout(-1);
}

// Jobs queued earlier run first on the single thread, so the reset comes after the reads and
// writes still waiting. waitForDone() blocks until then.
EmbeddedCloudDocuments::~EmbeddedCloudDocuments()
{
    m_listeners.clear();
    // The connection is closed on the thread that opened it.
    m_worker.start([database = std::move(m_database)]() mutable { database.reset(); });
    m_worker.waitForDone();
}

QString EmbeddedCloudDocuments::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/quillbox/cloud-documents.sqlite");
}

// With user "u1" signed in, users/u1 and the paths below it may be read and written, settings
// paths may be read but not written, and the rest is refused, including the bare "users"
// collection. Even settings need a signed-in user. Validity is checked first because
// segments.first() requires a segment.
void EmbeddedCloudDocuments::checkAccess(const QStringList &segments, bool isDocument, Access access) const
{
    const QString path = segments.join(u'/');
    const bool valid
        = isDocument ? CloudDocumentReference(segments).isValid() : CloudCollectionReference(segments).isValid();
    if (!valid)
        throw invalidPath(path);
    const QString verb = access == Access::Read ? QStringLiteral("read") : QStringLiteral("write");
    const std::optional<CloudUser> user = CloudAuth::shared().currentUser();
    if (!user)
        throw CloudDocumentsError(CloudDocumentsError::Code::PermissionDenied,
                                  QStringLiteral("Missing or insufficient permissions: no user is signed in to %1 "
                                                 "\"%2\".")
                                      .arg(verb, path));
    const QString &root = segments.first();
    if (root == QLatin1String("settings") && access == Access::Read)
        return;
    if (root == QLatin1String("users") && segments.size() >= 2 && segments.at(1) == user->uid())
        return;
    throw CloudDocumentsError(
        CloudDocumentsError::Code::PermissionDenied,
        QStringLiteral("Missing or insufficient permissions: the signed-in user may not %1 \"%2\".").arg(verb, path));
}

// The reference is taken by value, since the coroutine goes on after the caller's own object may
// be gone.
QCoro::Task<CloudDocumentSnapshot> EmbeddedCloudDocuments::readDocument(CloudDocumentReference reference)
{
    checkAccess(reference.segments(), true, Access::Read);
    // Temporaries stay out of co_await expressions: GCC 12 may destroy them twice.
    auto read = onWorker<CloudDocumentSnapshot>(
        m_worker, m_database, [reference](EmbeddedDocumentDatabase &database) { return database.read(reference); });
    co_return valueOf(co_await read);
}

QCoro::Task<CloudQuerySnapshot> EmbeddedCloudDocuments::readDocuments(CloudQuery query)
{
    checkAccess(query.collectionSegments(), false, Access::Read);
    auto read = onWorker<CloudQuerySnapshot>(
        m_worker, m_database, [query](EmbeddedDocumentDatabase &database) { return database.query(query); });
    co_return valueOf(co_await read);
}

QCoro::Task<> EmbeddedCloudDocuments::writeMerge(CloudDocumentReference reference, CloudFields fields)
{
    // Named first: GCC 12 destroys a braced temporary argument of a coroutine twice.
    QList<Operation> operations{Operation{Operation::Kind::SetMerge, std::move(reference), std::move(fields)}};
    return write(std::move(operations), true);
}

QCoro::Task<> EmbeddedCloudDocuments::removeDocument(CloudDocumentReference reference)
{
    QList<Operation> operations{Operation{Operation::Kind::Delete, std::move(reference), {}}};
    return write(std::move(operations), true);
}

// The batch becomes one list and so one worker job, followed by one round of notifications.
QCoro::Task<> EmbeddedCloudDocuments::commitBatch(CloudWriteBatch batch)
{
    QList<Operation> operations;
    operations.reserve(batch.size());
    for (const CloudWriteBatch::Write &entry : batch.writes())
        operations.append(Operation{Operation::Kind::SetMerge, entry.reference, entry.fields});
    return write(std::move(operations), true);
}

// Skips the access rules, but write() still refuses invalid paths and unnamed fields.
QCoro::Task<> EmbeddedCloudDocuments::setMergeAsAdministrator(CloudDocumentReference reference, CloudFields fields)
{
    QList<Operation> operations{Operation{Operation::Kind::SetMerge, std::move(reference), std::move(fields)}};
    return write(std::move(operations), false);
}

// Checks the whole list before queuing anything, so one refused operation stops the others too. An
// empty list ends without a job or a notification.
QCoro::Task<> EmbeddedCloudDocuments::write(QList<Operation> operations, bool checkAccessRule)
{
    QList<QStringList> documents;
    documents.reserve(operations.size());
    for (const Operation &operation : operations) {
        if (checkAccessRule)
            checkAccess(operation.reference.segments(), true, Access::Write);
        else if (!operation.reference.isValid())
            throw invalidPath(operation.reference.path());
        for (auto it = operation.fields.begin(); it != operation.fields.end(); ++it) {
            if (it.key().isEmpty())
                throw CloudDocumentsError(
                    CloudDocumentsError::Code::InvalidArgument,
                    QStringLiteral("A field of \"%1\" has no name.").arg(operation.reference.path()));
        }
        documents.append(operation.reference.segments());
    }
    if (operations.isEmpty())
        co_return;
    // The service may be destroyed while the commit is awaited, so it is looked at again through
    // this pointer before the listeners are told.
    QPointer<EmbeddedCloudDocuments> self(this);
    // The true is a mere filler: Outcome needs a value type, and a write has no result.
    auto commit = onWorker<bool>(m_worker, m_database, [operations](EmbeddedDocumentDatabase &database) {
        database.write(operations);
        return true;
    });
    const Outcome<bool> outcome = co_await commit;
    if (outcome.error)
        throw *outcome.error;
    if (self)
        self->notifyChanged(documents);
}

// Only the id goes into the posted call, so a listener removed before it runs is simply not found
// by refresh().
EmbeddedCloudDocuments::ListenerId EmbeddedCloudDocuments::addListener(Listener listener)
{
    const ListenerId id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    // The first call comes once the current state is read, never inline.
    MainQueue::post([self = QPointer<EmbeddedCloudDocuments>(this), id]() {
        if (self)
            self->refresh(id);
    });
    return id;
}

// The registration may outlive the service, hence the guarded pointer. Erasing an id that is
// already gone, for instance after a refused read, does nothing.
CloudListenerRegistration EmbeddedCloudDocuments::registrationFor(ListenerId id)
{
    return CloudListenerRegistration([self = QPointer<EmbeddedCloudDocuments>(this), id]() {
        if (self)
            self->m_listeners.erase(id);
    });
}

// Only the callback that fits the target is set; refresh() relies on this when it picks which one
// to call.
CloudListenerRegistration EmbeddedCloudDocuments::listenToDocument(CloudDocumentReference reference,
                                                                   DocumentListener listener)
{
    return registrationFor(addListener(Listener{std::move(reference), std::move(listener), {}}));
}

CloudListenerRegistration EmbeddedCloudDocuments::listenToQuery(CloudQuery query, QueryListener listener)
{
    return registrationFor(addListener(Listener{std::move(query), {}, std::move(listener)}));
}

// Reads the target again and passes the result to the callback. Access is checked on each refresh,
// so a listener whose user has signed out ends at the next one.
void EmbeddedCloudDocuments::refresh(ListenerId id)
{
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end())
        return;
    const Listener &listener = found->second;
    const auto *reference = std::get_if<CloudDocumentReference>(&listener.target);
    const auto *query = std::get_if<CloudQuery>(&listener.target);
    try {
        if (reference)
            checkAccess(reference->segments(), true, Access::Read);
        else
            checkAccess(query->collectionSegments(), false, Access::Read);
    } catch (const CloudDocumentsError &error) {
        // A refused read ends the listening, as the database's own listeners do.
        const Listener ended = found->second;
        m_listeners.erase(found);
        if (ended.onDocument)
            ended.onDocument(std::nullopt, error);
        else
            ended.onQuery(std::nullopt, error);
        return;
    }
    // Numbers the read so that answerable() can tell a late answer from a newer one.
    const quint64 read = ++found->second.reads;
    if (reference) {
        // With this object as context the answer is handled on its thread, and dropped if the
        // object is gone by then.
        onWorker<CloudDocumentSnapshot>(
            m_worker, m_database,
            [reference = *reference](EmbeddedDocumentDatabase &database) { return database.read(reference); })
            .then(this, [this, id, read](const Outcome<CloudDocumentSnapshot> &outcome) {
                const Listener *current = answerable(id, read);
                if (!current)
                    return;
                // Called through a copy, since the callback may cancel its own registration and so
                // destroy the stored one while it runs.
                const DocumentListener callback = current->onDocument;
                if (outcome.error)
                    m_listeners.erase(id);
                callback(outcome.value, outcome.error);
            });
    } else {
        onWorker<CloudQuerySnapshot>(m_worker, m_database, [query = *query](EmbeddedDocumentDatabase &database) {
            return database.query(query);
        }).then(this, [this, id, read](const Outcome<CloudQuerySnapshot> &outcome) {
            const Listener *current = answerable(id, read);
            if (!current)
                return;
            const QueryListener callback = current->onQuery;
            if (outcome.error)
                m_listeners.erase(id);
            callback(outcome.value, outcome.error);
        });
    }
}

// Gives the listener if it still exists and no answer to this or a later read was delivered. If
// read 5 has been answered, a late answer to read 4 is dropped, so older data does not replace
// newer.
EmbeddedCloudDocuments::Listener *EmbeddedCloudDocuments::answerable(ListenerId id, quint64 read)
{
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end())
        return nullptr;
    if (read <= found->second.answered)
        return nullptr;
    found->second.answered = read;
    return &found->second;
}

void EmbeddedCloudDocuments::notifyChanged(const QList<QStringList> &documents)
{
    QList<ListenerId> affected;
    for (const auto &[id, listener] : m_listeners) {
        bool touched = false;
        if (const auto *reference = std::get_if<CloudDocumentReference>(&listener.target)) {
            touched = documents.contains(reference->segments());
        } else {
            // The query is given the path alone, not the fields, so a document whose new fields
            // drop it from the result still causes a new read.
            const CloudQuery &query = std::get<CloudQuery>(listener.target);
            touched = std::any_of(documents.begin(), documents.end(),
                                  [&](const QStringList &document) { return query.isInCollection(document); });
        }
        if (touched)
            affected.append(id);
    }
    // Runs after the loop over the map, because refresh() may erase a listener or call back into
    // code that adds or removes some, which would upset the iteration.
    for (const ListenerId id : affected)
        refresh(id);
}

} // namespace quillbox
