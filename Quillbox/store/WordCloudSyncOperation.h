#pragma once

#include <QString>

namespace quillbox {

class WordCloudSyncStatus;

// One library operation counted in the sync status for as long as it lives: begun when made, and
// settled exactly once, by finish(), fail() or markUnavailable(), or when it goes. Whatever ends
// the work (an early return, an owner that went away, an escaping exception) leaves no operation
// behind, so the status is never stuck in Syncing. One that goes unsettled counts as failed.
class WordCloudSyncOperation
{
public:
    explicit WordCloudSyncOperation(WordCloudSyncStatus &status);
    ~WordCloudSyncOperation();
    WordCloudSyncOperation(const WordCloudSyncOperation &) = delete;
    WordCloudSyncOperation &operator=(const WordCloudSyncOperation &) = delete;

    void finish();
    void fail(const QString &localizedDescription);
    void markUnavailable();

    // The description of an operation that ended without being settled.
    static QString interruptedDescription();

private:
    WordCloudSyncStatus *m_status;
};

} // namespace quillbox
