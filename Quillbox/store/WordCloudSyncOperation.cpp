/*
 * Pairs one beginOperation() on the status with a single ending. Each settling call swaps the
 * status pointer for null before using it, so whichever comes first wins and later calls, the
 * destructor's included, do nothing.
 */
#include "Quillbox/store/WordCloudSyncOperation.h"

#include "Quillbox/store/WordCloudSyncStatus.h"

#include <utility>

namespace quillbox {

WordCloudSyncOperation::WordCloudSyncOperation(WordCloudSyncStatus &status)
    : m_status(&status)
{
    m_status->beginOperation();
}

WordCloudSyncOperation::~WordCloudSyncOperation()
{
    // Still set only when nothing has settled the operation, as after an early return; fail() then
    // reports it as interrupted.
    if (m_status)
        fail(interruptedDescription());
}

void WordCloudSyncOperation::finish()
{
    if (WordCloudSyncStatus *status = std::exchange(m_status, nullptr))
        status->finishOperation();
}

void WordCloudSyncOperation::fail(const QString &localizedDescription)
{
    if (WordCloudSyncStatus *status = std::exchange(m_status, nullptr))
        status->failOperation(localizedDescription);
}

void WordCloudSyncOperation::markUnavailable()
{
    if (WordCloudSyncStatus *status = std::exchange(m_status, nullptr))
        status->markUnavailable();
}

QString WordCloudSyncOperation::interruptedDescription()
{
    return QStringLiteral("The library sync stopped before it finished.");
}

} // namespace quillbox
