/*
 * Turns a date into a translated phrase that names one unit of elapsed time. The span is first
 * split into whole calendar years, months, days and leftover seconds, and the first unit that is
 * not zero, from the largest down, gives the text, rounded down.
 */
#include "Quillbox/library/RelativeDateFormatter.h"

#include "Quillbox/platform/concurrency/Scheduler.h"

namespace quillbox {

namespace {

// Whole calendar units from the date to now in local time, largest first.
struct CalendarDistance {
    int years = 0;
    int months = 0;
    int days = 0;
    qint64 seconds = 0;
};

CalendarDistance distance(const QDateTime &from, const QDateTime &to)
{
    CalendarDistance result;
    QDateTime cursor = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    // The cursor moves on with each step, so a later loop sees just what the larger units left
    // over: 15 Jan 2023 to 20 Mar 2024 gives 1 year, 2 months and 5 days.
    while (cursor.addYears(1) <= end) {
        cursor = cursor.addYears(1);
        ++result.years;
    }
    while (cursor.addMonths(1) <= end) {
        cursor = cursor.addMonths(1);
        ++result.months;
    }
    while (cursor.addDays(1) <= end) {
        cursor = cursor.addDays(1);
        ++result.days;
    }
    result.seconds = cursor.secsTo(end);
    return result;
}

} // namespace

QString RelativeDateFormatter::relativeDateText(const QDateTime &date)
{
    return relativeDateText(date, Scheduler::shared().now());
}

// A date later than now is cut to now, so it falls through to zero seconds.
QString RelativeDateFormatter::relativeDateText(const QDateTime &date, const QDateTime &now)
{
    // An invalid date reads as now: walking towards it would never end.
    const CalendarDistance past = distance(date.isValid() ? std::min(date, now) : now, now);
    if (past.years > 0)
        return tr("%n year(s) ago", nullptr, past.years);
    if (past.months > 0)
        return tr("%n month(s) ago", nullptr, past.months);
    // Weeks are derived from the days left after whole months: 20 days read as 2 weeks.
    if (past.days >= 7)
        return tr("%n week(s) ago", nullptr, past.days / 7);
    if (past.days > 0)
        return tr("%n day(s) ago", nullptr, past.days);
    if (past.seconds >= 3600)
        return tr("%n hour(s) ago", nullptr, int(past.seconds / 3600));
    if (past.seconds >= 60)
        return tr("%n minute(s) ago", nullptr, int(past.seconds / 60));
    return tr("%n second(s) ago", nullptr, int(past.seconds));
}

QString relativeDateText(const QDateTime &date)
{
    return RelativeDateFormatter::relativeDateText(date);
}

} // namespace quillbox
