#pragma once

#include <QCoroTask>
#include <QHash>
#include <QReadWriteLock>
#include <QString>

#include <optional>

namespace quillbox {

// Keys of the outside services, fetched at run time from the first document of the cloud
// collection "settings" and kept in memory for the rest of the process. Key values are never
// logged, reported or written anywhere.
class SecretsService
{
public:
    static constexpr auto collectionName = "settings";

    SecretsService() = default;
    SecretsService(const SecretsService &) = delete;
    SecretsService &operator=(const SecretsService &) = delete;

    static SecretsService &shared();

    // The cached value, or the text field of that name in the first "settings" document. Never
    // fails: absent when the read fails, the collection is empty or the field is missing or not
    // text. Absent values are not cached. Call on the GUI thread (the cloud read starts there).
    QCoro::Task<std::optional<QString>> secret(QString keyName);

    // Safe from any thread.
    std::optional<QString> cachedSecret(const QString &keyName) const;
    // Stores the value under the name, or forgets the name when the value is absent.
    void storeCachedSecret(const QString &keyName, const std::optional<QString> &value);

private:
    mutable QReadWriteLock m_cacheLock;
    QHash<QString, QString> m_cache;
};

} // namespace quillbox
