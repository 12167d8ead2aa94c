/*
 * Keeps an instant as whole seconds plus a nanosecond part that counts forward, and converts it to
 * and from millisecond dates.
 */
#include "Quillbox/platform/cloud/CloudTimestamp.h"

namespace quillbox {

namespace {
constexpr qint64 nanosPerSecond = 1'000'000'000;
}

CloudTimestamp::CloudTimestamp(qint64 seconds, qint64 nanoseconds)
{
    seconds += nanoseconds / nanosPerSecond;
    nanoseconds %= nanosPerSecond;
    // Division truncates toward zero, so a date at -1500 ms arrives as -1 s and -500,000,000 ns
    // and is stored as -2 s and 500,000,000 ns. Without this borrow the member-wise comparison
    // would not follow time order.
    if (nanoseconds < 0) {
        nanoseconds += nanosPerSecond;
        --seconds;
    }
    m_seconds = seconds;
    m_nanoseconds = qint32(nanoseconds);
}

CloudTimestamp CloudTimestamp::fromDate(const QDateTime &date)
{
    const qint64 millis = date.toMSecsSinceEpoch();
    return CloudTimestamp(millis / 1000, (millis % 1000) * 1'000'000);
}

qint64 CloudTimestamp::seconds() const
{
    return m_seconds;
}

qint32 CloudTimestamp::nanoseconds() const
{
    return m_nanoseconds;
}

QDateTime CloudTimestamp::toDate() const
{
    return QDateTime::fromMSecsSinceEpoch(m_seconds * 1000 + m_nanoseconds / 1'000'000, Qt::UTC);
}

} // namespace quillbox
