/*
 * Groups the optional details of a report in one plain value that can be copied and compared
 * without shared state.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quillbox {

// The scope of one captured report: severity, tags, extra values and grouping fingerprint.
class ReportScope
{
public:
    enum class Level { Info, Warning, Error };

    void setLevel(Level level);
    void setTag(const QString &key, const QString &value);
    void setExtra(const QString &key, const QVariant &value);
    void setFingerprint(const QStringList &fingerprint);

    std::optional<Level> level() const;
    QMap<QString, QString> tags() const;
    QVariantMap extras() const;
    std::optional<QStringList> fingerprint() const;

    static QString levelName(Level level);

    // Compares member by member: an unset level differs from Info, and an unset fingerprint
    // differs from an empty list.
    bool operator==(const ReportScope &other) const = default;

private:
    std::optional<Level> m_level;
    QMap<QString, QString> m_tags;
    QVariantMap m_extras;
    std::optional<QStringList> m_fingerprint;
};

} // namespace quillbox
