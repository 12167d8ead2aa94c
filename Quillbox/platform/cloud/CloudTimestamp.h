#pragma once

#include <QDateTime>

#include <compare>

namespace quillbox {

// The database's timestamp: seconds and nanoseconds since 1970-01-01 UTC.
class CloudTimestamp
{
public:
    CloudTimestamp() = default;
    // Nanoseconds are normalised into [0, 1e9).
    CloudTimestamp(qint64 seconds, qint64 nanoseconds);

    // The instant of a date at its full (millisecond) precision.
    static CloudTimestamp fromDate(const QDateTime &date);

    qint64 seconds() const;
    qint32 nanoseconds() const;
    // UTC; sub-millisecond parts are truncated.
    QDateTime toDate() const;

    auto operator<=>(const CloudTimestamp &other) const = default;

private:
    qint64 m_seconds = 0;
    qint32 m_nanoseconds = 0;
};

} // namespace quillbox
