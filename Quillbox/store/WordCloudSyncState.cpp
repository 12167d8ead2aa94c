/*
 * Holds one sync state as a kind plus the value that belongs to it. The named factories are the
 * way in and fill only the field their kind uses, leaving the other empty. The accessors and the
 * comparison look at the kind first, so an unused field is never read as if it meant something.
 */
#include "Quillbox/store/WordCloudSyncState.h"

#include <QCoreApplication>

namespace quillbox {

WordCloudSyncState::WordCloudSyncState(Case kind, QDateTime date, QString failure)
    : m_kind(kind)
    , m_date(std::move(date))
    , m_failure(std::move(failure))
{
}

WordCloudSyncState WordCloudSyncState::synced(const QDateTime &date)
{
    return WordCloudSyncState(Case::Synced, date, QString());
}

WordCloudSyncState WordCloudSyncState::failed(const QString &localizedDescription)
{
    return WordCloudSyncState(Case::Failed, QDateTime(), localizedDescription);
}

WordCloudSyncState WordCloudSyncState::idle()
{
    return WordCloudSyncState(Case::Idle, QDateTime(), QString());
}

WordCloudSyncState WordCloudSyncState::syncing()
{
    return WordCloudSyncState(Case::Syncing, QDateTime(), QString());
}

WordCloudSyncState WordCloudSyncState::unavailable()
{
    return WordCloudSyncState(Case::Unavailable, QDateTime(), QString());
}

WordCloudSyncState::Case WordCloudSyncState::kind() const
{
    return m_kind;
}

std::optional<QDateTime> WordCloudSyncState::date() const
{
    // Gives none for the other kinds rather than the invalid QDateTime they hold, so a caller
    // can't take that for a sync date.
    if (m_kind != Case::Synced)
        return std::nullopt;
    return m_date;
}

std::optional<QString> WordCloudSyncState::failureDescription() const
{
    if (m_kind != Case::Failed)
        return std::nullopt;
    return m_failure;
}

QString WordCloudSyncState::displayText() const
{
    switch (m_kind) {
    case Case::Synced:
        return QCoreApplication::translate("WordCloudSyncState", "Synced");
    case Case::Failed:
        return QCoreApplication::translate("WordCloudSyncState", "Sync failed");
    // Unavailable reads the same as Idle, so the two can be told apart by kind() but not by this
    // text.
    case Case::Idle:
    case Case::Unavailable:
        return QCoreApplication::translate("WordCloudSyncState", "Not synced");
    case Case::Syncing:
        return QCoreApplication::translate("WordCloudSyncState", "Syncing");
    }
    return QString();
}

bool WordCloudSyncState::operator==(const WordCloudSyncState &other) const
{
    if (m_kind != other.m_kind)
        return false;
    // Two syncs completed at different times are different states, so a later sync counts as a
    // change even though the kind is the same.
    if (m_kind == Case::Synced)
        return m_date == other.m_date;
    if (m_kind == Case::Failed)
        return m_failure == other.m_failure;
    return true;
}

} // namespace quillbox
