/*
 * Stands in for the shared keychain with a plain list of key and value pairs, registered on
 * construction and unregistered on destruction. Two switches make calls fail, and they are checked
 * before the list is touched, so stored items survive a simulated failure.
 */
#include "support/MemoryKeychain.h"

namespace quillbox::test {

MemoryKeychain::MemoryKeychain()
{
    Keychain::setShared(this);
}

MemoryKeychain::~MemoryKeychain()
{
    Keychain::setShared(nullptr);
}

Keychain::ReadResult MemoryKeychain::read(const ItemKey &key)
{
    if (m_unusable)
        return {Status::Unusable, {}};
    for (const auto &[itemKey, value] : std::as_const(m_items)) {
        if (itemKey == key)
            return {Status::Found, value};
    }
    return {Status::NotFound, {}};
}

bool MemoryKeychain::write(const ItemKey &key, const QByteArray &value)
{
    // Counted before the failure check, so refused attempts show up in writeCount() too.
    ++m_writes;
    if (m_unusable || m_refusesWrites)
        return false;
    // Keeps one item per key; a rewritten item moves to the end.
    remove(key);
    m_items.append({key, value});
    return true;
}

bool MemoryKeychain::remove(const ItemKey &key)
{
    if (m_unusable)
        return false;
    m_items.removeIf([&key](const auto &item) { return item.first == key; });
    return true;
}

void MemoryKeychain::setRefusesWrites(bool refuses)
{
    m_refusesWrites = refuses;
}

void MemoryKeychain::setUnusable(bool unusable)
{
    m_unusable = unusable;
}

QList<std::pair<Keychain::ItemKey, QByteArray>> MemoryKeychain::items() const
{
    return m_items;
}

int MemoryKeychain::writeCount() const
{
    return m_writes;
}

} // namespace quillbox::test
