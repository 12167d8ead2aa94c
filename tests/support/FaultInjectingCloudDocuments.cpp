/*
 * Stands in front of another CloudDocuments and makes chosen requests fail, wait or vanish, while
 * keeping a list of the calls. A read or write takes its delay with takeDelay(), then goes through
 * enter(), which records it and hands out a due failure; otherwise it waits and is passed to
 * m_inner. Writes nobody awaits can also be dropped, and run through runUnawaited(). Listeners are
 * recorded and may be refused, but take no delay. Operations under way hold a token from
 * running(), and waitUntilSettled() watches their count fall to zero.
 */
#include "support/FaultInjectingCloudDocuments.h"

#include "Quillbox/platform/concurrency/MainQueue.h"
#include "Quillbox/platform/concurrency/SleepAwaiter.h"
#include "support/SpinUntil.h"

namespace quillbox::test {

namespace {
bool matches(FaultInjectingCloudDocuments::Operation wanted, FaultInjectingCloudDocuments::Operation actual)
{
    return wanted == FaultInjectingCloudDocuments::Operation::Any || wanted == actual;
}
} // namespace

FaultInjectingCloudDocuments::FaultInjectingCloudDocuments(CloudDocuments &inner)
    : m_inner(inner)
{
    CloudDocuments::setShared(this);
}

FaultInjectingCloudDocuments::~FaultInjectingCloudDocuments()
{
    // Operations still sleeping use m_inner through this object when they wake, so they are waited
    // for first.
    waitUntilSettled();
    // Another instance may have been made the shared one meanwhile; it is then left in place.
    if (&CloudDocuments::shared() == this)
        CloudDocuments::setShared(&m_inner);
}

void FaultInjectingCloudDocuments::failNext(Operation operation, int skip, CloudDocumentsError error)
{
    m_failures.append(Failure{operation, skip, std::move(error)});
}

void FaultInjectingCloudDocuments::delayNext(Operation operation, std::chrono::milliseconds delay)
{
    m_delays.append(Delay{operation, delay});
}

void FaultInjectingCloudDocuments::dropNextUnawaitedWrites(int count)
{
    m_drops += count;
}

bool FaultInjectingCloudDocuments::waitUntilSettled(std::chrono::milliseconds timeout)
{
    return spinUntil([running = m_running] { return *running == 0; }, timeout);
}

std::shared_ptr<void> FaultInjectingCloudDocuments::running() const
{
    ++*m_running;
    // shared_ptr runs its deleter even for a null pointer, so the count drops when the last copy
    // of the token goes. The deleter holds its own copy of m_running and does not reach through
    // this object.
    return std::shared_ptr<void>(nullptr, [running = m_running](void *) { --*running; });
}

void FaultInjectingCloudDocuments::runUnawaited(QCoro::Task<> write)
{
    // The lambda captures nothing: parameters are kept in the coroutine frame, while the lambda
    // object itself is gone once this statement ends.
    [](QCoro::Task<> write, std::shared_ptr<void> operation) -> QCoro::Task<> {
        try {
            co_await std::move(write);
        } catch (const CloudDocumentsError &) {
            // Nobody observes it, as nobody observes the backends' own writes of this kind.
        }
        // Parameters live until the frame is destroyed; the reset ends the count as soon as the
        // write is over.
        operation.reset();
    }(std::move(write), running());
}

const QList<FaultInjectingCloudDocuments::Call> &FaultInjectingCloudDocuments::calls() const
{
    return m_calls;
}

int FaultInjectingCloudDocuments::callCount(Operation operation) const
{
    int count = 0;
    for (const Call &call : m_calls) {
        if (matches(operation, call.operation))
            ++count;
    }
    return count;
}

QList<qsizetype> FaultInjectingCloudDocuments::committedBatchSizes() const
{
    QList<qsizetype> sizes;
    // A commit is recorded before it is passed on, so one that m_inner rejects is included; one
    // failed here is not.
    for (const Call &call : m_calls) {
        if (call.operation == Operation::Commit && !call.injected)
            sizes.append(call.writes);
    }
    return sizes;
}

void FaultInjectingCloudDocuments::clearCalls()
{
    // Failures, delays and drops still queued stay in force.
    m_calls.clear();
}

std::optional<CloudDocumentsError> FaultInjectingCloudDocuments::enter(Operation operation, const QString &path,
                                                                       qsizetype writes)
{
    std::optional<CloudDocumentsError> due;
    for (qsizetype i = 0; i < m_failures.size(); ++i) {
        Failure &failure = m_failures[i];
        if (!matches(failure.operation, operation))
            continue;
        // Skips count down in the matching entries up to the one that is due. With two failures of
        // skip 1, the first call lowers both to 0, the second takes the first entry and stops, and
        // the third takes the other.
        if (failure.skip > 0) {
            --failure.skip;
            continue;
        }
        due = failure.error;
        m_failures.removeAt(i);
        break;
    }
    m_calls.append(Call{operation, path, writes, due.has_value()});
    return due;
}

std::chrono::milliseconds FaultInjectingCloudDocuments::takeDelay(Operation operation)
{
    for (qsizetype i = 0; i < m_delays.size(); ++i) {
        if (matches(m_delays.at(i).operation, operation)) {
            const auto delay = m_delays.at(i).delay;
            m_delays.removeAt(i);
            return delay;
        }
    }
    return std::chrono::milliseconds(0);
}

bool FaultInjectingCloudDocuments::takeDrop()
{
    if (m_drops == 0)
        return false;
    --m_drops;
    return true;
}

QCoro::Task<> FaultInjectingCloudDocuments::wait(std::chrono::milliseconds delay)
{
    if (delay.count() > 0)
        co_await sleep(delay);
}

QCoro::Task<CloudDocumentSnapshot> FaultInjectingCloudDocuments::readDocument(CloudDocumentReference reference)
{
    // The token lives in the coroutine frame until the read has ended, through the delay too. The
    // delay is taken before enter(), so a call that fails uses it up yet throws without waiting.
    const auto operation = running();
    const auto delay = takeDelay(Operation::GetDocument);
    if (const auto error = enter(Operation::GetDocument, reference.path(), 0))
        throw *error;
    co_await wait(delay);
    co_return co_await m_inner.getDocument(std::move(reference));
}

QCoro::Task<CloudQuerySnapshot> FaultInjectingCloudDocuments::readDocuments(CloudQuery query)
{
    const auto operation = running();
    const auto delay = takeDelay(Operation::GetDocuments);
    if (const auto error = enter(Operation::GetDocuments, query.collectionPath(), 0))
        throw *error;
    co_await wait(delay);
    co_return co_await m_inner.getDocuments(std::move(query));
}

QCoro::Task<> FaultInjectingCloudDocuments::writeMerge(CloudDocumentReference reference, CloudFields fields)
{
    const auto operation = running();
    const auto delay = takeDelay(Operation::SetMerge);
    if (const auto error = enter(Operation::SetMerge, reference.path(), 1))
        throw *error;
    co_await wait(delay);
    co_await m_inner.setMerge(std::move(reference), std::move(fields));
}

void FaultInjectingCloudDocuments::writeMergeWithoutWaiting(CloudDocumentReference reference, CloudFields fields)
{
    // Drop, delay and failure are all taken up front, so one call can use up one of each.
    const bool dropped = takeDrop();
    const auto delay = takeDelay(Operation::SetMergeWithoutWaiting);
    // enter() stands first so that a dropped write is recorded as well; it marks only its own
    // failures as injected, hence the flag set below. The caller hears nothing of the failure.
    if (enter(Operation::SetMergeWithoutWaiting, reference.path(), 1) || dropped) {
        m_calls.last().injected = true;
        return;
    }
    runUnawaited([](CloudDocuments &inner, std::chrono::milliseconds delay, CloudDocumentReference reference,
                    CloudFields fields) -> QCoro::Task<> {
        if (delay.count() > 0)
            co_await sleep(delay);
        co_await inner.setMerge(std::move(reference), std::move(fields));
    }(m_inner, delay, std::move(reference), std::move(fields)));
}

QCoro::Task<> FaultInjectingCloudDocuments::removeDocument(CloudDocumentReference reference)
{
    const auto operation = running();
    const auto delay = takeDelay(Operation::DeleteDocument);
    if (const auto error = enter(Operation::DeleteDocument, reference.path(), 1))
        throw *error;
    co_await wait(delay);
    co_await m_inner.deleteDocument(std::move(reference));
}

void FaultInjectingCloudDocuments::removeDocumentWithoutWaiting(CloudDocumentReference reference)
{
    const bool dropped = takeDrop();
    const auto delay = takeDelay(Operation::DeleteDocumentWithoutWaiting);
    if (enter(Operation::DeleteDocumentWithoutWaiting, reference.path(), 1) || dropped) {
        m_calls.last().injected = true;
        return;
    }
    runUnawaited(
        [](CloudDocuments &inner, std::chrono::milliseconds delay, CloudDocumentReference reference) -> QCoro::Task<> {
            if (delay.count() > 0)
                co_await sleep(delay);
            co_await inner.deleteDocument(std::move(reference));
        }(m_inner, delay, std::move(reference)));
}

QCoro::Task<> FaultInjectingCloudDocuments::commitBatch(CloudWriteBatch batch)
{
    const auto operation = running();
    const auto delay = takeDelay(Operation::Commit);
    // A batch is recorded under an empty path with its size, which is read before the batch is
    // moved on.
    if (const auto error = enter(Operation::Commit, QString(), batch.size()))
        throw *error;
    co_await wait(delay);
    co_await m_inner.commit(std::move(batch));
}

CloudListenerRegistration FaultInjectingCloudDocuments::refuse(std::function<void()> report)
{
    auto active = std::make_shared<bool>(true);
    // Posted rather than called, so the listener does not run inside the call that registers it.
    // The flag is shared with the registration, whose function clears it: a report still queued
    // then does nothing.
    MainQueue::post([active, report = std::move(report)] {
        if (*active)
            report();
    });
    return CloudListenerRegistration([active] { *active = false; });
}

CloudListenerRegistration FaultInjectingCloudDocuments::listenToDocument(CloudDocumentReference reference,
                                                                         DocumentListener listener)
{
    // AddListener covers documents and queries alike, so a queued failure hits whichever comes
    // first. An accepted listener is registered with m_inner directly, and its later reports pass
    // this class by.
    if (const auto error = enter(Operation::AddListener, reference.path(), 0))
        return refuse([listener = std::move(listener), error = *error] { listener(std::nullopt, error); });
    return m_inner.addDocumentListener(std::move(reference), std::move(listener));
}

CloudListenerRegistration FaultInjectingCloudDocuments::listenToQuery(CloudQuery query, QueryListener listener)
{
    if (const auto error = enter(Operation::AddListener, query.collectionPath(), 0))
        return refuse([listener = std::move(listener), error = *error] { listener(std::nullopt, error); });
    return m_inner.addQueryListener(std::move(query), std::move(listener));
}

} // namespace quillbox::test
