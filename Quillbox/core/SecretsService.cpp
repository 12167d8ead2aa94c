/*
 * Answers a lookup from memory first and from the cloud collection second, then records what the
 * cloud gave. The lock is taken inside the two cache methods and released there, so it is not held
 * while the coroutine waits for the read. Two lookups of one name that both miss therefore each
 * read the cloud, and the later store stands.
 */
#include "Quillbox/core/SecretsService.h"

#include "Quillbox/platform/cloud/CloudDocuments.h"

namespace quillbox {

SecretsService &SecretsService::shared()
{
    static SecretsService service;
    return service;
}

QCoro::Task<std::optional<QString>> SecretsService::secret(QString keyName)
{
    if (std::optional<QString> cached = cachedSecret(keyName))
        co_return cached;
    CloudQuerySnapshot snapshot;
    // Starting the read and awaiting it both sit in the try, so a std::exception from either
    // becomes an absent value.
    try {
        auto read
            = CloudDocuments::shared().getDocuments(CloudDocuments::collection(QString::fromLatin1(collectionName)));
        snapshot = co_await read;
    } catch (const std::exception &) {
        // Without the key the caller decides; the failure itself is nobody's business here.
        co_return std::nullopt;
    }
    if (snapshot.documents.isEmpty())
        co_return std::nullopt;
    const CloudFields fields = snapshot.documents.constFirst().fields();
    const auto found = fields.constFind(keyName);
    std::optional<QString> value;
    if (found != fields.constEnd() && found->type() == CloudValue::Type::String)
        value = found->toString();
    // An absent value goes through here too, which drops any entry stored during the wait.
    storeCachedSecret(keyName, value);
    co_return value;
}

std::optional<QString> SecretsService::cachedSecret(const QString &keyName) const
{
    const QReadLocker locker(&m_cacheLock);
    const auto found = m_cache.constFind(keyName);
    if (found == m_cache.constEnd())
        return std::nullopt;
    return *found;
}

void SecretsService::storeCachedSecret(const QString &keyName, const std::optional<QString> &value)
{
    const QWriteLocker locker(&m_cacheLock);
    if (value)
        m_cache.insert(keyName, *value);
    else
        m_cache.remove(keyName);
}

} // namespace quillbox
