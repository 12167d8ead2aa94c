/*
 * Runs one library read at a time on a worker and passes its results to the loader's own thread
 * through a future watcher. The worker reports the counts first and the assembled data second; the
 * watcher's handlers store them in m_counts and m_result, signal, and leave them to be taken once.
 * m_watcher marks the current read: it is set while one runs, and handlers of another watcher do
 * nothing. Cancelling does not wait for the worker, which stops at its next look at the shared
 * flag.
 */
#include "Quillbox/library/model/LibraryLoader.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QPromise>
#include <QtConcurrent>

namespace quillbox {

namespace {

struct LibraryReadSource {
    QString path;
    QList<const EntityDescription *> entities;
    int schemaVersion = 0;
};

// On the worker: a store of its own over the same file, already at the schema the program's
// store brought it to, so that opening it writes nothing. Its first result holds the counts
// alone, its second everything read; a failed read reports no second result.
void readLibrary(QPromise<std::shared_ptr<LibraryLoader::Result>> &promise, const LibraryReadSource &source,
                 LibraryEntryMemo::Details details, const std::shared_ptr<std::atomic<bool>> &abandoned)
{
    static const Logger logger(QStringLiteral("Library"));
    PersistentStore store(source.path, source.entities, {{source.schemaVersion, {}}});
    if (const std::optional<StoreError> error = store.open()) {
        logger.error(QStringLiteral("The library cannot be read in the background: ") + error->localizedDescription());
        // Still reported as the first result, so counted() is emitted with no counts and
        // finished() then finds no second result.
        promise.addResult(
            std::make_shared<LibraryLoader::Result>(LibraryLoader::Result{{}, {}, LibraryEntryMemo(), {}}));
        return;
    }
    const StoreContext context(store);
    promise.addResult(std::make_shared<LibraryLoader::Result>(
        LibraryLoader::Result{{}, {}, LibraryEntryMemo(), LibraryCounts::fetch(context)}));
    if (abandoned->load())
        return;
    auto result = std::make_shared<LibraryLoader::Result>(
        LibraryLoader::Result{LibraryRecords::fetch(context), LibraryData(), LibraryEntryMemo(details), {}});
    if (abandoned->load())
        return;
    LibraryDataAssembly::updateLibraryData(result->data, result->records, result->memo);
    promise.addResult(std::move(result));
}

} // namespace

LibraryLoader::LibraryLoader(LibraryEntryMemo::Details details, QObject *parent)
    : QObject(parent)
    , m_details(details)
{
}

LibraryLoader::~LibraryLoader()
{
    cancel();
}

void LibraryLoader::start(const PersistentStore &store)
{
    cancel();
    m_result.reset();
    m_counts.reset();
    // Each read gets its own flag: lowering a reused one could set an abandoned worker going
    // again.
    m_abandoned = std::make_shared<std::atomic<bool>>(false);
    auto *watcher = new Watcher(this);
    m_watcher = watcher;
    connect(watcher, &Watcher::resultReadyAt, this, [this, watcher](int index) {
        if (watcher != m_watcher || index != 0)
            return;
        m_counts = watcher->resultAt(0)->counts;
        Q_EMIT counted();
    });
    connect(watcher, &Watcher::finished, this, [this, watcher] {
        if (watcher != m_watcher)
            return;
        // A store that failed to open leaves one result, which gives null here; a full read leaves
        // two, and index 1 holds the data.
        m_result = watcher->future().resultCount() > 1 ? watcher->resultAt(1) : nullptr;
        // Cleared before finished() is emitted, so that a slot sees isLoading() as false and may
        // call start() again.
        m_watcher = nullptr;
        watcher->deleteLater();
        Q_EMIT finished();
    });
    // The future is set after the connections are made, so that no signal of a quick read is
    // missed.
    watcher->setFuture(QtConcurrent::run(
        readLibrary, LibraryReadSource{store.path(), store.entities(), store.schemaVersion()}, m_details, m_abandoned));
}

void LibraryLoader::cancel()
{
    if (!m_watcher)
        return;
    m_abandoned->store(true);
    // Neither signal follows for this read, but counts it already delivered stay until taken or
    // until the next start().
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

bool LibraryLoader::isLoading() const
{
    return m_watcher != nullptr;
}

std::shared_ptr<LibraryLoader::Result> LibraryLoader::takeResult()
{
    return std::exchange(m_result, nullptr);
}

std::optional<LibraryCounts> LibraryLoader::takeCounts()
{
    // Moving out of an optional would leave it engaged; the exchange empties it, so a second call
    // gives none.
    return std::exchange(m_counts, std::nullopt);
}

} // namespace quillbox
