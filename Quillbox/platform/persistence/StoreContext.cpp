/*
 * Collects row changes in memory and hands them to the store as one batch. The public calls all
 * funnel into record(), which keeps at most one waiting change per entity and object id: m_changes
 * holds the changes in order and m_slots maps a key to its index there. save() runs the hooks,
 * empties the context and then writes, while the fetches pass straight to the store.
 */
#include "Quillbox/platform/persistence/StoreContext.h"

#include <QDateTime>

namespace quillbox {

StoreContext::StoreContext(PersistentStore &store)
    : m_store(store)
{
}

PersistentStore &StoreContext::store() const
{
    return m_store;
}

void StoreContext::insertRecord(const EntityDescription &entity, Record &record)
{
    // The id comes first, so that the insert hook and the recorded change both see it, and the
    // caller's record keeps it.
    record.setObjectId(m_store.allocateObjectId(entity));
    entity.runInsertHook(record, QDateTime::currentDateTimeUtc());
    this->record({PersistentStore::Change::Kind::Insert, &entity, record});
}

void StoreContext::updateRecord(const EntityDescription &entity, const Record &record)
{
    // An id of 0 means the row was never inserted, so there is nothing to update.
    if (record.objectId() == 0)
        return;
    this->record({PersistentStore::Change::Kind::Update, &entity, record});
}

void StoreContext::removeObject(const EntityDescription &entity, ObjectId objectId)
{
    if (objectId == 0)
        return;
    Record record;
    record.setObjectId(objectId);
    this->record({PersistentStore::Change::Kind::Delete, &entity, record});
}

// Merges a change into the one already waiting for the same row. Insert then update stays an
// insert with the newer values; update then delete becomes a delete; insert then delete cancels
// out; an update after a waiting delete is ignored.
void StoreContext::record(PersistentStore::Change change)
{
    using Kind = PersistentStore::Change::Kind;
    const Key key(change.entity, change.record.objectId());
    const auto found = m_slots.constFind(key);
    if (found == m_slots.constEnd()) {
        // The size before the push is the index the change is about to take.
        m_slots.insert(key, m_changes.size());
        m_changes.push_back(std::move(change));
        return;
    }
    PersistentStore::Change &waiting = m_changes[found.value()];
    if (change.kind == Kind::Delete) {
        if (waiting.kind == Kind::Insert) {
            // Never written, so there is nothing to delete either.
            waiting.entity = nullptr;
            // The entry in m_changes stays as an empty one, because erasing it would shift the
            // indexes that m_slots holds for later rows. Dropping the key lets hasChanges() count
            // live changes alone.
            m_slots.remove(key);
        } else {
            waiting = std::move(change);
        }
        return;
    }
    if (waiting.kind == Kind::Delete)
        return;
    // A change of a row inserted here is still an insertion.
    waiting.record = std::move(change.record);
}

FetchResult<Record> StoreContext::fetchRecords(const EntityDescription &entity, const FetchRequest &request) const
{
    return m_store.fetch(entity, request);
}

std::optional<StoreError> StoreContext::fetchEachRecord(const EntityDescription &entity, const FetchRequest &request,
                                                        const std::function<void(const Record &)> &each) const
{
    return m_store.fetchEach(entity, request, each);
}

std::optional<StoreError> StoreContext::fetchGroups(const EntityDescription &entity, const FetchRequest &request,
                                                    const QStringList &columns,
                                                    const std::function<void(const Record &, qint64 rows)> &each) const
{
    return m_store.fetchGroups(entity, request, columns, each);
}

FetchResult<ObjectId> StoreContext::fetchObjectIds(const EntityDescription &entity, const FetchRequest &request) const
{
    return m_store.fetchObjectIds(entity, request);
}

bool StoreContext::hasChanges() const
{
    return !m_slots.isEmpty();
}

std::optional<StoreError> StoreContext::save()
{
    using Kind = PersistentStore::Change::Kind;
    std::vector<PersistentStore::Change> changes;
    // Cancelled changes have no key, so the number of slots is exactly the number of changes to
    // write.
    changes.reserve(m_slots.size());
    // Taken once, so that all rows of one save get the same time in their hooks.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (PersistentStore::Change &change : m_changes) {
        if (!change.entity)
            continue;
        if (change.kind != Kind::Delete)
            change.entity->runSaveHook(change.record, now);
        changes.push_back(std::move(change));
    }
    // The context is emptied before the write, so a failure leaves nothing waiting, and changes
    // recorded by slots reacting to the store's signals are kept for the next save.
    rollback();
    return m_store.write(changes);
}

void StoreContext::rollback()
{
    m_changes.clear();
    m_slots.clear();
}

} // namespace quillbox
