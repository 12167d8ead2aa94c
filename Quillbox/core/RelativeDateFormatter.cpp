#include "Quillbox/core/RelativeDateFormatter.h"

#include "Quillbox/platform/concurrency/Scheduler.h"

#include <QLocale>

#include <unicode/reldatefmt.h>

#include <memory>
#include <optional>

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

// ICU's formatter for the user's locale, made again only when the locale changes: a library lists
// thousands of dates. The C locale reads as English; none when ICU has no data at all.
const icu::RelativeDateTimeFormatter *formatterForUserLocale()
{
    thread_local QString madeFor;
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    const QLocale locale;
    const QString name = locale.language() == QLocale::C ? QStringLiteral("en") : locale.name();
    if (madeFor == name)
        return formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(name.toLatin1().constData()), status);
    formatter = U_SUCCESS(status) ? std::move(made) : nullptr;
    madeFor = name;
    return formatter.get();
}

// "3 minutes ago" in the user's locale; none when ICU cannot say it.
std::optional<QString> localAgo(qint64 quantity, UDateRelativeUnit unit)
{
    const icu::RelativeDateTimeFormatter *formatter = formatterForUserLocale();
    if (!formatter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    formatter->format(double(quantity), UDAT_DIRECTION_LAST, unit, text, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString RelativeDateFormatter::relativeDateText(const QDateTime &date)
{
    return relativeDateText(date, Scheduler::shared().now());
}

QString RelativeDateFormatter::relativeDateText(const QDateTime &date, const QDateTime &now)
{
    // An invalid date reads as now: walking towards it would never end.
    const CalendarDistance past = distance(date.isValid() ? std::min(date, now) : now, now);
    if (past.years > 0)
        return ago(past.years, UDAT_RELATIVE_YEARS, QT_TR_NOOP("%n year(s) ago"));
    if (past.months > 0)
        return ago(past.months, UDAT_RELATIVE_MONTHS, QT_TR_NOOP("%n month(s) ago"));
    if (past.days >= 7)
        return ago(past.days / 7, UDAT_RELATIVE_WEEKS, QT_TR_NOOP("%n week(s) ago"));
    if (past.days > 0)
        return ago(past.days, UDAT_RELATIVE_DAYS, QT_TR_NOOP("%n day(s) ago"));
    if (past.seconds >= 3600)
        return ago(int(past.seconds / 3600), UDAT_RELATIVE_HOURS, QT_TR_NOOP("%n hour(s) ago"));
    if (past.seconds >= 60)
        return ago(int(past.seconds / 60), UDAT_RELATIVE_MINUTES, QT_TR_NOOP("%n minute(s) ago"));
    return ago(int(past.seconds), UDAT_RELATIVE_SECONDS, QT_TR_NOOP("%n second(s) ago"));
}

QString RelativeDateFormatter::ago(int quantity, int unit, const char *english)
{
    // The English text, with the plural forms of the installed translation, is for when ICU cannot say it.
    if (std::optional<QString> local = localAgo(quantity, UDateRelativeUnit(unit)))
        return *local;
    return tr(english, nullptr, quantity);
}

QString relativeDateText(const QDateTime &date)
{
    return RelativeDateFormatter::relativeDateText(date);
}

} // namespace quillbox
