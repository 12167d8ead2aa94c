#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace quillbox {

class FileManager;
class PersistentStore;
class StoreContext;

// Owner of the one local store "Brindlex.sqlite" in the application-group container. The store
// and its view context are made once per process on first use and never closed; each instance
// adds a cache context of its own. All of it belongs to the GUI thread.
class CoreDataController : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CoreDataController)

public:
    // Tried in this order; the first usable container holds the store.
    static constexpr std::array<const char *, 2> appGroupIdentifiers = {
        "K7P42QZR8N.group.com.halvorenco.Brindlex",
        "group.com.halvorenco.Brindlex",
    };
    static constexpr auto storeFileName = "Brindlex.sqlite";

    explicit CoreDataController(QObject *parent = nullptr);
    ~CoreDataController() override;

    static CoreDataController &shared();

    // The store, opened on first use. When no container is usable or the file cannot be
    // opened, the program stops with the reason on standard error.
    static PersistentStore &persistentContainer();
    // The context the views and the controllers work in.
    static StoreContext &viewContext();
    // This instance's own context, made on first use and kept.
    StoreContext &cacheContext();

    // Deletes every Word, RecentWord and TranslationActivity, then asks for a reload of the
    // widget timelines whatever the outcome. From another thread it runs on the store's thread
    // and waits.
    static void wipeUserScopedData();

    // The store directory <container>/Brindlex of the first group whose container can be made.
    static std::optional<QString> sharedStoreDirectory(const FileManager &fileManager);

    // For the tests' cases, each with a data home of its own: closes the store when it is open,
    // dropping the contexts' unsaved changes, and tells whether it was. The next use opens it anew
    // under the data home of then, at the addresses of before, so that what holds the store or the
    // view context works on once it is open again.
    static bool resetForTesting();

private:
    std::unique_ptr<StoreContext> m_cacheContext;
};

} // namespace quillbox
