/*
 * Answers calendar questions about moments in time by first moving them into the clock's zone, so
 * that days begin and end at local midnight. The today and yesterday tests share one comparison of
 * a shifted day with the clock's current day. Differences in chosen units are left to an ICU
 * Gregorian calendar, and text read as seconds comes back in UTC.
 */
#include "core/util/DateExtend.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

QDate dayOf(const QDateTime &date, const Clock &clock)
{
    return date.toTimeZone(clock.timeZone()).date();
}

} // namespace

QString NSDateExtend::timestamp(const QDateTime &date)
{
    // Zero decimals rounds to the nearest second rather than cutting: 1999 ms gives "2".
    return QString::number(double(date.toMSecsSinceEpoch()) / 1000.0, 'f', 0);
}

NSDateExtend::Components NSDateExtend::components(const QDateTime &date, const Clock &clock)
{
    const QDateTime local = date.toTimeZone(clock.timeZone());
    return {local.date().year(), local.date().month(), local.date().day(),
            local.time().hour(), local.time().minute(), local.time().second()};
}

bool NSDateExtend::isThisYear(const QDateTime &date, const Clock &clock)
{
    return dayOf(date, clock).year() == dayOf(clock.now(), clock).year();
}

bool NSDateExtend::calWithValue(const QDateTime &date, int n, const Clock &clock)
{
    // The shift is made on the calendar date, not by adding 24 hours, so days made longer or
    // shorter by a clock change still count as one. With n = 1, 31 January matches when today is 1
    // February.
    return dayOf(date, clock).addDays(n) == dayOf(clock.now(), clock);
}

bool NSDateExtend::isToday(const QDateTime &date, const Clock &clock)
{
    return calWithValue(date, 0, clock);
}

bool NSDateExtend::isYesToday(const QDateTime &date, const Clock &clock)
{
    return calWithValue(date, 1, clock);
}

QDateTime NSDateExtend::ymdDate(const QDateTime &date, const Clock &clock)
{
    return dayOf(date, clock).startOfDay(clock.timeZone());
}

NSDateExtend::Components NSDateExtend::dateComponents(int units, const QDateTime &from, const QDateTime &to,
                                                      const Clock &clock)
{
    UErrorCode err = U_ZERO_ERROR;
    const QByteArray zoneId = clock.timeZone().id();
    // The calendar adopts the new zone and frees it.
    icu::GregorianCalendar calendar(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())), err);
    Components out;
    if (U_FAILURE(err))
        return out;
    calendar.setTime(UDate(from.toMSecsSinceEpoch()), err);
    const UDate target = UDate(to.toMSecsSinceEpoch());
    const std::pair<Unit, UCalendarDateFields> order[] = {
        {Year, UCAL_YEAR}, {Month, UCAL_MONTH}, {Day, UCAL_DATE},
        {Hour, UCAL_HOUR_OF_DAY}, {Minute, UCAL_MINUTE}, {Second, UCAL_SECOND}};
    int *fields[] = {&out.year, &out.month, &out.day, &out.hour, &out.minute, &out.second};
    // fieldDifference also moves the calendar forward by the amount it returns, so the units must
    // run from largest to smallest. From 1 January 10:00 to 3 January 12:30, Day and Hour give 2
    // and 2, while Hour alone gives 50. The results are negative when the target is earlier.
    for (int i = 0; i < 6; ++i)
        if (units & order[i].first)
            *fields[i] = calendar.fieldDifference(target, order[i].second, err);
    return U_SUCCESS(err) ? out : Components();
}

QDateTime NSStringExtend::date(const QString &text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // Text that is no number becomes the start of 1970, not an invalid date; "1.5" becomes 1500
    // ms.
    return QDateTime::fromMSecsSinceEpoch(ok ? qint64(seconds * 1000.0) : 0, QTimeZone::utc());
}
