#pragma once

#include "Quillbox/platform/persistence/EntityTable.h"
#include "Quillbox/platform/persistence/FetchRequest.h"
#include "Quillbox/platform/persistence/FetchResult.h"
#include "Quillbox/platform/persistence/PersistentStore.h"
#include "Quillbox/platform/persistence/Record.h"

#include <QHash>
#include <QPair>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

namespace quillbox {

// A value type kept as rows of one entity, whose table names its columns.
template<typename T>
concept StoredEntity = requires(const T object)
{
    {
        T::table()
        } -> std::same_as<const EntityTable<T> &>;
    {
        object.objectId
        } -> std::convertible_to<ObjectId>;
};

// A unit of work on a store: inserts, changes and deletions wait here until save() writes them
// together in one transaction. A failed save writes nothing and forgets the waiting changes,
// so the context is clean again. Fetches read what the store holds, not the waiting changes.
// Used on the store's thread only.
class StoreContext
{
public:
    explicit StoreContext(PersistentStore &store);
    StoreContext(const StoreContext &) = delete;
    StoreContext &operator=(const StoreContext &) = delete;

    PersistentStore &store() const;

    // Gives the object its object id and runs the entity's insert hook on it.
    template<StoredEntity T>
    void insert(T &object)
    {
        Record record = T::table().write(object);
        insertRecord(T::table().description(), record);
        object = T::table().read(record);
    }
    // Records the object's current values as a change; the last values before save() win.
    template<StoredEntity T>
    void update(const T &object)
    {
        updateRecord(T::table().description(), T::table().write(object));
    }
    template<StoredEntity T>
    void remove(const T &object)
    {
        removeObject(T::table().description(), object.objectId);
    }
    template<StoredEntity T>
    FetchResult<T> fetch(const FetchRequest &request = {}) const
    {
        FetchResult<T> result;
        result.error = fetchEachRecord(T::table().description(), request, [&result](const Record &record) {
            result.objects.append(T::table().read(record));
        });
        if (result.error)
            result.objects.clear();
        return result;
    }

    void insertRecord(const EntityDescription &entity, Record &record);
    void updateRecord(const EntityDescription &entity, const Record &record);
    void removeObject(const EntityDescription &entity, ObjectId objectId);
    FetchResult<Record> fetchRecords(const EntityDescription &entity, const FetchRequest &request) const;
    // The same rows handed one at a time to each, as PersistentStore::fetchEach hands them.
    std::optional<StoreError> fetchEachRecord(const EntityDescription &entity, const FetchRequest &request,
                                              const std::function<void(const Record &)> &each) const;
    // The distinct combinations of the columns' values and how many rows hold each, as
    // PersistentStore::fetchGroups hands them.
    std::optional<StoreError> fetchGroups(const EntityDescription &entity, const FetchRequest &request,
                                          const QStringList &columns,
                                          const std::function<void(const Record &, qint64 rows)> &each) const;
    // The object ids alone, for work that needs no attribute values.
    FetchResult<ObjectId> fetchObjectIds(const EntityDescription &entity, const FetchRequest &request = {}) const;

    bool hasChanges() const;
    // Runs the save hooks on every inserted or changed row, then writes all changes at once.
    std::optional<StoreError> save();
    // Forgets the waiting changes.
    void rollback();

private:
    using Key = QPair<const EntityDescription *, ObjectId>;

    void record(PersistentStore::Change change);

    PersistentStore &m_store;
    // In the order first recorded; a slot emptied by a later deletion holds no entity.
    std::vector<PersistentStore::Change> m_changes;
    QHash<Key, std::size_t> m_slots;
};

} // namespace quillbox
