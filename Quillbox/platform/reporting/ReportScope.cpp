/*
 * Keeps what a report carries beside its message. Setters overwrite or insert, getters return
 * copies, and level and fingerprint stay empty until set, so a reader can tell an absent one from
 * a chosen one.
 */
#include "Quillbox/platform/reporting/ReportScope.h"

namespace quillbox {

void ReportScope::setLevel(Level level)
{
    m_level = level;
}

void ReportScope::setTag(const QString &key, const QString &value)
{
    // A key that is already present has its value replaced.
    m_tags.insert(key, value);
}

void ReportScope::setExtra(const QString &key, const QVariant &value)
{
    m_extras.insert(key, value);
}

void ReportScope::setFingerprint(const QStringList &fingerprint)
{
    m_fingerprint = fingerprint;
}

std::optional<ReportScope::Level> ReportScope::level() const
{
    return m_level;
}

QMap<QString, QString> ReportScope::tags() const
{
    return m_tags;
}

QVariantMap ReportScope::extras() const
{
    return m_extras;
}

std::optional<QStringList> ReportScope::fingerprint() const
{
    return m_fingerprint;
}

QString ReportScope::levelName(Level level)
{
    switch (level) {
    case Level::Info:
        return QStringLiteral("info");
    case Level::Warning:
        return QStringLiteral("warning");
    case Level::Error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

} // namespace quillbox
