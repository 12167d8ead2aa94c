#pragma once

#include "Quillbox/platform/keychain/Keychain.h"

#include <QList>

#include <utility>

namespace quillbox::test {

// A keychain held in memory, with the failures of a real one on request. Installs itself as
// Keychain::shared() while it lives.
class MemoryKeychain : public Keychain
{
public:
    MemoryKeychain();
    ~MemoryKeychain() override;

    ReadResult read(const ItemKey &key) override;
    bool write(const ItemKey &key, const QByteArray &value) override;
    bool remove(const ItemKey &key) override;

    // Writes fail (and store nothing) while set.
    void setRefusesWrites(bool refuses);
    // Every call fails as with a keychain that cannot be reached while set.
    void setUnusable(bool unusable);

    QList<std::pair<ItemKey, QByteArray>> items() const;
    int writeCount() const;

private:
    QList<std::pair<ItemKey, QByteArray>> m_items;
    bool m_refusesWrites = false;
    bool m_unusable = false;
    int m_writes = 0;
};

} // namespace quillbox::test
