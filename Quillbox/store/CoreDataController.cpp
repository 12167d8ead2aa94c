/*
 * Opens the one local store on first use and hands out the contexts that work on it. The static
 * accessors go through container(), which opens the store under a lock and afterwards costs one
 * atomic load. Store and view context are shared by the whole process, while a cache context
 * belongs to one controller. Failure to open ends the process, which is why the accessors can
 * return plain references. The wipe works through the same view context, and the test reset takes
 * the shared state down so that the next access builds it again.
 */
#include "Quillbox/store/CoreDataController.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/persistence/FileManager.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/StoreContext.h"
#include "Quillbox/platform/widgets/WidgetTimelines.h"
#include "Quillbox/store/BrindlexModel.h"
#include "Quillbox/store/RecentWord.h"
#include "Quillbox/store/TranslationActivity.h"
#include "Quillbox/store/Word.h"

#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace quillbox {

namespace {

// An orderly stop: what was logged is flushed, the reason goes to standard error and the process
// ends without unwinding the half-made shared state.
[[noreturn]] void stopProgram(const QString &message)
{
    // std::_Exit runs no destructors or atexit handlers and may drop buffered output, hence the
    // flushes by hand.
    std::cout.flush();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// The store and its view context live in place, so that a reopened store has the address of the
// one before it.
struct Container {
    std::optional<PersistentStore> store;
    // Built on the store, so it is made after the store and must be reset before it.
    std::optional<StoreContext> viewContext;
    // Set last when opening, so a thread that sees true also sees a finished store and context.
    std::atomic<bool> isOpen = false;
    std::mutex opening;
};

void openStore(Container &container)
{
    const std::optional<QString> directory = CoreDataController::sharedStoreDirectory(FileManager::defaultManager());
    if (!directory)
        stopProgram(QStringLiteral("Shared file container could not be created."));
    container.store.emplace(*directory + QLatin1Char('/') + QString::fromLatin1(CoreDataController::storeFileName),
                            BrindlexModel::entities(), BrindlexModel::migrations());
    if (const std::optional<StoreError> error = container.store->open())
        stopProgram(QStringLiteral("Unable to load persistent stores: ") + error->localizedDescription());
    container.viewContext.emplace(*container.store);
}

// Kept for the life of the process and deliberately never destroyed: the Qt Sql driver must not
// be torn down after the application object.
Container &containerStorage()
{
    static Container *const instance = new Container;
    return *instance;
}

Container &container()
{
    Container &instance = containerStorage();
    // The acquire load pairs with the release store below, so the usual path takes no lock. The
    // second test, made under the lock, keeps a thread that waited there from opening the store
    // again; relaxed order is enough for it because the mutex already orders the accesses.
    if (!instance.isOpen.load(std::memory_order_acquire)) {
        const std::lock_guard lock(instance.opening);
        if (!instance.isOpen.load(std::memory_order_relaxed)) {
            openStore(instance);
            instance.isOpen.store(true, std::memory_order_release);
        }
    }
    return instance;
}

} // namespace

CoreDataController::CoreDataController(QObject *parent)
    : QObject(parent)
{
}

CoreDataController::~CoreDataController() = default;

CoreDataController &CoreDataController::shared()
{
    static CoreDataController *const instance = new CoreDataController;
    return *instance;
}

PersistentStore &CoreDataController::persistentContainer()
{
    return *container().store;
}

StoreContext &CoreDataController::viewContext()
{
    return *container().viewContext;
}

StoreContext &CoreDataController::cacheContext()
{
    // Created without a lock, unlike the shared store, so calls must stay on the GUI thread.
    if (!m_cacheContext)
        m_cacheContext = std::make_unique<StoreContext>(persistentContainer());
    return *m_cacheContext;
}

void CoreDataController::wipeUserScopedData()
{
    PersistentStore &store = persistentContainer();
    // A blocking queued call to the current thread would deadlock, so the threads are compared
    // first. From another thread the caller waits until the store's thread has run the whole wipe,
    // which needs that thread's event loop to be running.
    if (QThread::currentThread() != store.thread()) {
        QMetaObject::invokeMethod(
            &store, [] { wipeUserScopedData(); }, Qt::BlockingQueuedConnection);
        return;
    }
    const Logger logger(QStringLiteral("CoreDataController"));
    StoreContext &context = viewContext();
    for (const EntityDescription *entity : {&Word::table().description(), &RecentWord::table().description(),
                                            &TranslationActivity::table().description()}) {
        // An entity that cannot be read is skipped.
        const FetchResult<ObjectId> found = context.fetchObjectIds(*entity);
        for (ObjectId objectId : found.objects)
            context.removeObject(*entity, objectId);
    }
    // With nothing to delete and nothing else pending, the save is skipped but the widgets are
    // still reloaded.
    if (context.hasChanges()) {
        if (const std::optional<StoreError> error = context.save())
            logger.logAndReport(QStringLiteral("wipeUserScopedData save failed: ") + error->localizedDescription());
    }
    WidgetTimelines::shared().reloadAllTimelines();
}

bool CoreDataController::resetForTesting()
{
    Container &instance = containerStorage();
    const std::lock_guard lock(instance.opening);
    // The flag is read directly because container() would open a closed store merely to close it
    // again. Holding the opening lock keeps a reset from overlapping a first use.
    if (!instance.isOpen.load(std::memory_order_relaxed))
        return false;
    // Both contexts go before the store they are built on.
    shared().m_cacheContext.reset();
    instance.viewContext.reset();
    instance.store.reset();
    instance.isOpen.store(false, std::memory_order_release);
    return true;
}

std::optional<QString> CoreDataController::sharedStoreDirectory(const FileManager &fileManager)
{
    const Logger logger(QStringLiteral("CoreDataController"));
    // A group without a container is passed over silently, while one whose directory cannot be
    // made is reported before the next is tried. If the first group has no container and the
    // second has /data/g, the result is /data/g/Brindlex.
    for (const char *identifier : appGroupIdentifiers) {
        const QString group = QString::fromLatin1(identifier);
        const std::optional<QString> container = fileManager.containerDirectory(group);
        if (!container)
            continue;
        const QString directory = *container + QStringLiteral("/Brindlex");
        const std::optional<QString> failure = fileManager.createDirectory(directory);
        if (!failure)
            return directory;
        logger.logAndReport(QStringLiteral("Unable to use app group ") + group + QStringLiteral(": ") + *failure);
    }
    return std::nullopt;
}

} // namespace quillbox
