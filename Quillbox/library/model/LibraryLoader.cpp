#include "Quillbox/library/model/LibraryLoader.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/library/model/LibraryDataAssembly.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QtConcurrent>

namespace quillbox {

namespace {

struct LibraryReadSource {
    QString path;
    QList<const EntityDescription *> entities;
    int schemaVersion = 0;
};

// On the worker: a store of its own over the same file, already at the schema the program's
// store brought it to, so that opening it writes nothing.
std::shared_ptr<LibraryLoader::Result> readLibrary(const LibraryReadSource &source, LibraryEntryMemo::Details details,
                                                   const std::shared_ptr<std::atomic<bool>> &abandoned)
{
    static const Logger logger(QStringLiteral("Library"));
    PersistentStore store(source.path, source.entities, {{source.schemaVersion, {}}});
    if (const std::optional<StoreError> error = store.open()) {
        logger.error(QStringLiteral("The library cannot be read in the background: ") + error->localizedDescription());
        return nullptr;
    }
    const StoreContext context(store);
    auto result = std::make_shared<LibraryLoader::Result>(
        LibraryLoader::Result{LibraryRecords::fetch(context), LibraryData(), LibraryEntryMemo(details)});
    if (abandoned->load())
        return nullptr;
    LibraryDataAssembly::updateLibraryData(result->data, result->records, result->memo);
    return result;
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
    m_abandoned = std::make_shared<std::atomic<bool>>(false);
    auto *watcher = new Watcher(this);
    m_watcher = watcher;
    connect(watcher, &Watcher::finished, this, [this, watcher] {
        if (watcher != m_watcher)
            return;
        m_result = watcher->result();
        m_watcher = nullptr;
        watcher->deleteLater();
        Q_EMIT finished();
    });
    watcher->setFuture(QtConcurrent::run(
        readLibrary, LibraryReadSource{store.path(), store.entities(), store.schemaVersion()}, m_details, m_abandoned));
}

void LibraryLoader::cancel()
{
    if (!m_watcher)
        return;
    m_abandoned->store(true);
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

} // namespace quillbox
