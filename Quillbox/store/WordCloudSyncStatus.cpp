/*
 * Keeps a count of running operations and the state derived from their beginnings and endings.
 * Each change of state goes through setState(), which stays silent when the new state equals the
 * old, so a second operation begun during Syncing raises no signal.
 */
#include "Quillbox/store/WordCloudSyncStatus.h"

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <algorithm>

namespace quillbox {

WordCloudSyncStatus::WordCloudSyncStatus(QObject *parent)
    : QObject(parent)
{
}

WordCloudSyncStatus &WordCloudSyncStatus::shared()
{
    // Allocated once and never deleted, so no destructor runs for it at exit.
    static WordCloudSyncStatus *status = new WordCloudSyncStatus();
    return *status;
}

WordCloudSyncState WordCloudSyncStatus::state() const
{
    return m_state;
}

int WordCloudSyncStatus::activeOperations() const
{
    return m_activeOperations;
}

void WordCloudSyncStatus::beginOperation()
{
    ++m_activeOperations;
    setState(WordCloudSyncState::syncing());
}

void WordCloudSyncStatus::finishOperation()
{
    // The clamp matters after markUnavailable() has zeroed the count: an operation still running
    // then settles at 0, not -1.
    m_activeOperations = std::max(0, m_activeOperations - 1);
    if (m_activeOperations == 0)
        setState(WordCloudSyncState::synced(Scheduler::shared().now()));
}

void WordCloudSyncStatus::failOperation(const QString &localizedDescription)
{
    m_activeOperations = std::max(0, m_activeOperations - 1);
    setState(WordCloudSyncState::failed(localizedDescription));
}

void WordCloudSyncStatus::markUnavailable()
{
    m_activeOperations = 0;
    setState(WordCloudSyncState::unavailable());
}

void WordCloudSyncStatus::resetForTesting()
{
    m_activeOperations = 0;
    setState(WordCloudSyncState::idle());
}

void WordCloudSyncStatus::setState(const WordCloudSyncState &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

} // namespace quillbox
