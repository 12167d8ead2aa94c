#pragma once

#include "Quillbox/store/WordCloudSyncState.h"

#include <QObject>

namespace quillbox {

// The process-wide state of library sync, moved by the library repository's background
// operations and by the pull of saved words. GUI thread only.
class WordCloudSyncStatus : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(WordCloudSyncStatus)

public:
    explicit WordCloudSyncStatus(QObject *parent = nullptr);

    static WordCloudSyncStatus &shared();

    WordCloudSyncState state() const;
    // The library operations under way.
    int activeOperations() const;

    // One more operation: Syncing.
    void beginOperation();
    // One fewer; Synced with the current date when none is left, otherwise the state stays.
    void finishOperation();
    // One fewer; Failed with the description at once, whatever is still running.
    void failOperation(const QString &localizedDescription);
    // No operation counted, Unavailable.
    void markUnavailable();

    // Back to Idle with no operation, as at start.
    void resetForTesting();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(const WordCloudSyncState &state);

    WordCloudSyncState m_state = WordCloudSyncState::idle();
    int m_activeOperations = 0;
};

} // namespace quillbox
