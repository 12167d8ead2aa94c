/*
 * Reads and writes byte values in a keychain, joining the store's fixed service and access group
 * with each account name to form the item key.
 */
#include "Quillbox/core/KeychainStore.h"

#include "Quillbox/platform/keychain/Keychain.h"

namespace quillbox {

KeychainStore::KeychainStore(QString service, QString accessGroup, Keychain *keychain)
    : m_service(std::move(service))
    , m_accessGroup(std::move(accessGroup))
    , m_keychain(keychain)
{
}

KeychainStore &KeychainStore::shared()
{
    static KeychainStore store(QString::fromLatin1(sharedService), QString::fromLatin1(sharedAccessGroup));
    return store;
}

QString KeychainStore::service() const
{
    return m_service;
}

QString KeychainStore::accessGroup() const
{
    return m_accessGroup;
}

std::optional<QByteArray> KeychainStore::read(const QString &account) const
{
    const Keychain::ReadResult result = keychain().read({m_service, m_accessGroup, account});
    if (result.status != Keychain::Status::Found)
        return std::nullopt;
    return result.value;
}

bool KeychainStore::write(const QByteArray &bytes, const QString &account) const
{
    const Keychain::ItemKey key{m_service, m_accessGroup, account};
    // The result of the removal is ignored, since on a first write there is nothing to remove;
    // only the add decides success.
    keychain().remove(key);
    return keychain().write(key, bytes);
}

Keychain &KeychainStore::keychain() const
{
    // Resolved at each use, so constructing a store does not touch the shared keychain.
    return m_keychain ? *m_keychain : Keychain::shared();
}

} // namespace quillbox
