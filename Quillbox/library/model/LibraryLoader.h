#pragma once

#include "Quillbox/library/model/LibraryCounts.h"
#include "Quillbox/library/model/LibraryData.h"
#include "Quillbox/library/model/LibraryEntryMemo.h"
#include "Quillbox/library/model/LibraryRecords.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <memory>

namespace quillbox {

class PersistentStore;

// Reads every recent and saved word and assembles the library data of them on a worker thread,
// over a connection of its own to the store's file, so that a large library opens without the
// GUI thread waiting for it; the store's counts of the library come first. Started and read on
// the GUI thread.
class LibraryLoader : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LibraryLoader)

public:
    // What one read made: the two fetches, their data and the memo that made the entries; or,
    // reported first, the counts alone.
    struct Result {
        LibraryRecords records;
        LibraryData data;
        LibraryEntryMemo memo;
        std::optional<LibraryCounts> counts;
    };

    explicit LibraryLoader(LibraryEntryMemo::Details details, QObject *parent = nullptr);
    ~LibraryLoader() override;

    // Reads the store afresh; a read under way is abandoned and never reported.
    void start(const PersistentStore &store);
    // Abandons the read under way, if any.
    void cancel();
    bool isLoading() const;
    // The result of the read that finished last, once; none when that read failed.
    std::shared_ptr<Result> takeResult();
    // The counts of the read under way or finished last, once; none when the store could not count.
    std::optional<LibraryCounts> takeCounts();

Q_SIGNALS:
    // The read under way counted the library: takeCounts() has them, or says it could not.
    void counted();
    // A read finished, or failed: takeResult() tells which.
    void finished();

private:
    using Watcher = QFutureWatcher<std::shared_ptr<Result>>;

    LibraryEntryMemo::Details m_details;
    Watcher *m_watcher = nullptr;
    // Raised for the read under way when it is abandoned, so that it stops early.
    std::shared_ptr<std::atomic<bool>> m_abandoned;
    std::shared_ptr<Result> m_result;
    std::optional<LibraryCounts> m_counts;
};

} // namespace quillbox
