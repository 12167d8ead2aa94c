/*
 * Opens each named domain once and keeps its QSettings object for later calls. The domain's name
 * becomes a file name, the file's mode is narrowed to its user, and only then is it opened. Typed
 * reads convert what INI gives back, which may be plain text, and use a fallback where that fails.
 * Writes sync at once and then announce the key.
 */
#include "Quillbox/platform/defaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <map>

namespace quillbox {

namespace {

using Domains = std::map<QString, std::unique_ptr<UserDefaults>>;

// Map entries do not move, so references handed out stay valid while other domains are added.
Domains &domains()
{
    static Domains open;
    return open;
}

QString configFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/quillbox");
}

// Suite names come from the program, never from outside; keep them to one plain file name anyway.
QString fileNameFor(const QString &domain)
{
    QString safe = domain;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return configFolder() + QLatin1Char('/') + safe + QStringLiteral(".ini");
}

// The domains hold the last user's id and the analytics id, so only their user may read them.
// QSettings replaces its file keeping the old file's mode: a file made 0600 before the first
// write, in a folder of mode 0700, stays so.
void makeOwnerOnly(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).path();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(fileName);
    // NewOnly never truncates: a file that appears between the check and the opening keeps its
    // content.
    if (!file.exists())
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

UserDefaults &UserDefaults::standard()
{
    return suite(QStringLiteral("quillbox"));
}

UserDefaults &UserDefaults::appGroupDefaults()
{
    return suite(QString::fromLatin1(appGroupSuiteName));
}

UserDefaults &UserDefaults::suite(const QString &name)
{
    auto &open = domains();
    auto found = open.find(name);
    // The constructor is private, so make_unique cannot call it.
    if (found == open.end())
        found = open.emplace(name, std::unique_ptr<UserDefaults>(new UserDefaults(fileNameFor(name)))).first;
    return *found->second;
}

void UserDefaults::resetForTesting()
{
    // Destroys the domains, so references taken earlier must not be used afterwards.
    domains().clear();
}

UserDefaults::UserDefaults(const QString &fileName)
{
    // Comes before QSettings opens the file, so that its first write finds the narrow mode in
    // place.
    makeOwnerOnly(fileName);
    m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::fileName() const
{
    return m_settings->fileName();
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid() || !stored.canConvert<QString>())
        return std::nullopt;
    return stored.toString();
}

QString UserDefaults::stringValue(const QString &key, const QString &fallback) const
{
    // A stored empty string is returned as it is; the fallback stands in for a missing or
    // unconvertible value.
    return string(key).value_or(fallback);
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return fallback;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // After a reload INI values are strings, so a stored true comes back as text. " TRUE " and "1"
    // give true, while "yes" gives the fallback.
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

qint64 UserDefaults::integerValue(const QString &key, qint64 fallback) const
{
    bool ok = false;
    const qint64 result = m_settings->value(key).toLongLong(&ok);
    // A missing key fails to convert, as does text such as "12abc"; a stored 0 is kept.
    return ok ? result : fallback;
}

double UserDefaults::doubleValue(const QString &key, double fallback) const
{
    bool ok = false;
    const double result = m_settings->value(key).toDouble(&ok);
    return ok ? result : fallback;
}

QStringList UserDefaults::stringList(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return {};
    // One element is read back from INI as a plain string.
    if (stored.typeId() == QMetaType::QString)
        return {stored.toString()};
    return stored.toStringList();
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    // Syncs before the signal instead of at a later event-loop turn. The signal goes out even when
    // the value equals the old one.
    m_settings->sync();
    Q_EMIT changed(key);
}

void UserDefaults::remove(const QString &key)
{
    // Removing an absent key neither syncs nor signals.
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    m_settings->sync();
    Q_EMIT changed(key);
}

} // namespace quillbox
