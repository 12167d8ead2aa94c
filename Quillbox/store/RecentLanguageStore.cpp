/*
 * Counts how often each language is used, in an SQLite file of its own, and reads the counts back.
 * Reads and writes first pass isUsable(), which opens the file at the first call and remembers the
 * outcome; after a failure, reads give empty lists and writes do nothing. recordUse looks up,
 * changes and saves a record through the same context the reads use, and the store's change signal
 * is passed on as this object's own.
 */
#include "Quillbox/store/RecentLanguageStore.h"

#include "Quillbox/core/Logger.h"
#include "Quillbox/platform/persistence/EntityTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>
#include <optional>

namespace quillbox {

namespace {

QList<PersistentStore::Migration> migrations()
{
    // The UNIQUE constraint on code makes SQLite refuse a second row for a language, backing up
    // the lookup in recordUse. The index serves the ordering by weight in mostUsed.
    return {
        {1,
         {
             QStringLiteral("CREATE TABLE \"Mac_RecentLanguage\" (pk INTEGER PRIMARY KEY, \"id\" TEXT NOT NULL UNIQUE, "
                            "\"weight\" INTEGER NOT NULL DEFAULT 0, \"name\" TEXT NOT NULL, "
                            "\"code\" TEXT NOT NULL UNIQUE, \"updatedAt\" INTEGER, \"createdAt\" INTEGER)"),
             QStringLiteral("CREATE INDEX \"Mac_RecentLanguage_weight\" ON \"Mac_RecentLanguage\" (\"weight\")"),
         }},
    };
}

} // namespace

RecentLanguageStore::RecentLanguageStore(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(path, {&Mac_RecentLanguage::table().description()}, migrations())
    , m_context(m_store)
{
    connect(&m_store, &PersistentStore::changed, this, &RecentLanguageStore::changed);
}

RecentLanguageStore::~RecentLanguageStore() = default;

bool RecentLanguageStore::isUsable() const
{
    // A failure is remembered too, so it is logged once and the file is not tried again during
    // this object's life.
    if (m_usable)
        return *m_usable;
    const QString &path = m_store.path();
    // SQLite creates a missing database file but not a missing directory.
    QDir().mkpath(QFileInfo(path).path());
    const std::optional<StoreError> error = m_store.open();
    m_usable = !error;
    if (error)
        Logger(QStringLiteral("RecentLanguageStore"))
            .error(QStringLiteral("Unable to open ") + path + QStringLiteral(": ") + error->localizedDescription());
    return *m_usable;
}

namespace {

// Never destroyed, like the local store; a store made anew takes the place of the one before.
std::optional<RecentLanguageStore> &sharedStorage()
{
    static auto *const storage = new std::optional<RecentLanguageStore>;
    return *storage;
}

} // namespace

RecentLanguageStore &RecentLanguageStore::shared()
{
    std::optional<RecentLanguageStore> &storage = sharedStorage();
    if (!storage)
        storage.emplace(defaultPath());
    return *storage;
}

void RecentLanguageStore::resetForTesting()
{
    std::optional<RecentLanguageStore> &storage = sharedStorage();
    // A store nobody has asked for stays unmade; shared() will work out the default path when it
    // is first called.
    if (!storage)
        return;
    storage.reset();
    storage.emplace(defaultPath());
}

QString RecentLanguageStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/quillbox/RecentLanguages.sqlite");
}

QList<Mac_RecentLanguage> RecentLanguageStore::all() const
{
    if (!isUsable())
        return {};
    return m_context.fetch<Mac_RecentLanguage>().objects;
}

QList<Mac_RecentLanguage> RecentLanguageStore::mostUsed(int limit) const
{
    if (!isUsable())
        return {};
    // The false asks for descending order: of the weights 5, 2 and 9, a limit of 2 gives 9 and 5.
    return m_context
        .fetch<Mac_RecentLanguage>(FetchRequest().sortedBy(QStringLiteral("weight"), false).limitedTo(limit))
        .objects;
}

void RecentLanguageStore::recordUse(const QString &name, const QString &code)
{
    if (!isUsable())
        return;
    // Only the code identifies a language, so a later use under another name raises the count and
    // keeps the name first stored. Three uses of a new code leave one row, its weight going 1, 2,
    // 3.
    const QList<Mac_RecentLanguage> found
        = m_context.fetch<Mac_RecentLanguage>(FetchRequest().where(QStringLiteral("code"), code).limitedTo(1)).objects;
    if (found.isEmpty()) {
        Mac_RecentLanguage language(name, code);
        language.weight = 1;
        m_context.insert(language);
    } else {
        Mac_RecentLanguage language = found.first();
        // Adding 1 to the largest value would be signed overflow, which is undefined. Returning
        // here also skips the save, as nothing has changed.
        if (language.weight == std::numeric_limits<qint32>::max())
            return;
        ++language.weight;
        m_context.update(language);
    }
    if (const std::optional<StoreError> error = m_context.save())
        Logger(QStringLiteral("RecentLanguageStore"))
            .error(QStringLiteral("Unable to save a recent language: ") + error->localizedDescription());
}

} // namespace quillbox
