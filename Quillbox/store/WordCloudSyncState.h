#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillbox {

// The state of library sync that the library window's footer shows.
class WordCloudSyncState
{
public:
    enum class Case { Synced, Failed, Idle, Syncing, Unavailable };

    static WordCloudSyncState synced(const QDateTime &date);
    static WordCloudSyncState failed(const QString &localizedDescription);
    static WordCloudSyncState idle();
    static WordCloudSyncState syncing();
    static WordCloudSyncState unavailable();

    Case kind() const;
    // The date of the last completed sync, for Synced.
    std::optional<QDateTime> date() const;
    // The failure's localized description, for Failed.
    std::optional<QString> failureDescription() const;
    // "Synced", "Sync failed", "Not synced", "Syncing", translated; without date or failure text.
    QString displayText() const;

    bool operator==(const WordCloudSyncState &other) const;

private:
    WordCloudSyncState(Case kind, QDateTime date, QString failure);

    Case m_kind = Case::Idle;
    QDateTime m_date;
    QString m_failure;
};

} // namespace quillbox
