#include "Quillbox/platform/keychain/CachedKeychain.h"

namespace quillbox {

namespace {

// Service, access group and account, with a separator none of them holds.
QString cacheKey(const Keychain::ItemKey &key)
{
    return key.service + QChar(0) + key.accessGroup + QChar(0) + key.account;
}

} // namespace

CachedKeychain::CachedKeychain(std::unique_ptr<Keychain> keychain)
    : m_keychain(std::move(keychain))
{
}

CachedKeychain::~CachedKeychain() = default;

Keychain::ReadResult CachedKeychain::read(const ItemKey &key)
{
    const QString name = cacheKey(key);
    if (const auto known = m_known.constFind(name); known != m_known.cend())
        return *known;
    const ReadResult result = m_keychain->read(key);
    if (result.status != Status::Unusable)
        m_known.insert(name, result);
    return result;
}

bool CachedKeychain::write(const ItemKey &key, const QByteArray &value)
{
    const QString name = cacheKey(key);
    // What the keychain holds after a failed write is unknown: it is read again.
    m_known.remove(name);
    if (!m_keychain->write(key, value))
        return false;
    m_known.insert(name, {Status::Found, value});
    return true;
}

bool CachedKeychain::remove(const ItemKey &key)
{
    const QString name = cacheKey(key);
    m_known.remove(name);
    if (!m_keychain->remove(key))
        return false;
    m_known.insert(name, {Status::NotFound, {}});
    return true;
}

} // namespace quillbox
