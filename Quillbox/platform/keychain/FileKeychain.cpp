/*
 * Keeps the items in one JSON object whose "items" array has an entry for each key, the value in
 * Base64. Each operation loads the file again, so nothing is cached between calls. write and
 * remove build a new array without the matching entries and pass it to saveItems, which replaces
 * the file as a whole. A failed load ends the change before anything is written.
 */
#include "Quillbox/platform/keychain/FileKeychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace quillbox {

namespace {

constexpr auto itemsKey = "items";

// All three parts must agree. A missing or non-string field reads as an empty string.
bool matches(const QJsonObject &item, const Keychain::ItemKey &key)
{
    return item.value(QLatin1String("service")).toString() == key.service
        && item.value(QLatin1String("accessGroup")).toString() == key.accessGroup
        && item.value(QLatin1String("account")).toString() == key.account;
}

// The stored items; an absent file holds none, an unreadable or malformed one gives nothing.
std::optional<QJsonArray> loadItems(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QJsonArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A zero-length file fails to parse, so it counts as malformed, not as an empty store.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue items = document.object().value(QLatin1String(itemsKey));
    if (!items.isArray())
        return std::nullopt;
    return items.toArray();
}

bool saveItems(const QString &path, const QJsonArray &items)
{
    // The folder is its owner's alone too, so no other user can so much as list it.
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds for a folder that exists, so its mode is set again at each save.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit(), so a return before that
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the new file before any secret reaches it; QSaveFile would otherwise copy the old mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QJsonObject document{{QLatin1String(itemsKey), items}};
    if (file.write(QJsonDocument(document).toJson(QJsonDocument::Compact)) < 0)
        return false;
    return file.commit();
}

} // namespace

FileKeychain::FileKeychain(QString path)
    : m_path(std::move(path))
{
}

QString FileKeychain::path() const
{
    return m_path;
}

Keychain::ReadResult FileKeychain::read(const ItemKey &key)
{
    const std::optional<QJsonArray> items = loadItems(m_path);
    if (!items)
        return {Status::Unusable, {}};
    for (const QJsonValue &value : *items) {
        const QJsonObject item = value.toObject();
        if (!matches(item, key))
            continue;
        // Decoding stops at the first invalid character, so a damaged value is reported as
        // unusable instead of coming back altered.
        const auto decoded = QByteArray::fromBase64Encoding(item.value(QLatin1String("value")).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {Status::Unusable, {}};
        return {Status::Found, *decoded};
    }
    return {Status::NotFound, {}};
}

bool FileKeychain::write(const ItemKey &key, const QByteArray &value)
{
    std::optional<QJsonArray> items = loadItems(m_path);
    if (!items)
        return false;
    // Dropping each match before appending leaves one entry for the key, even if the file held
    // duplicates.
    QJsonArray kept;
    for (const QJsonValue &item : *items) {
        if (!matches(item.toObject(), key))
            kept.append(item);
    }
    kept.append(QJsonObject{
        {QLatin1String("service"), key.service},
        {QLatin1String("accessGroup"), key.accessGroup},
        {QLatin1String("account"), key.account},
        {QLatin1String("value"), QString::fromLatin1(value.toBase64())},
    });
    return saveItems(m_path, kept);
}

bool FileKeychain::remove(const ItemKey &key)
{
    const std::optional<QJsonArray> items = loadItems(m_path);
    if (!items)
        return false;
    QJsonArray kept;
    for (const QJsonValue &item : *items) {
        if (!matches(item.toObject(), key))
            kept.append(item);
    }
    // Equal sizes mean nothing matched, so the file is not rewritten, or created if absent. With
    // three items and one match, two are kept and saved; with no match, 3 equals 3 and the item is
    // already gone.
    if (kept.size() == items->size())
        return true;
    return saveItems(m_path, kept);
}

QString FileKeychain::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/quillbox/keychain.json");
}

} // namespace quillbox
