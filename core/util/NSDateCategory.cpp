/*
 * Turns instants into chat time labels, and raw numeric time values into instants. The label
 * functions measure a date against the clock passed in, either by elapsed seconds or by calendar
 * days in the clock's zone, then pick a text key or a date pattern. Wording comes from text(),
 * which asks the installed lookup first and the built-in table second; dates go through
 * DateFormatter. The lookup is the one piece of changeable state and is shared by all callers.
 */
#include "core/util/NSDateCategory.h"

#include "core/util/DateFormatter.h"

#include <QHash>

#include <cmath>

namespace {

// Created on first use, so it exists whenever setTextLookup or text() is first called. An empty
// function means that only the built-in texts apply.
NSDateCategory::TextLookup &lookup()
{
    static NSDateCategory::TextLookup fn;
    return fn;
}

// Our own texts for the keys; patterns are Unicode date patterns.
const QHash<QString, QString> &builtInTexts()
{
    // The entries are used in two ways. text5 and text8 to text13 are handed to DateFormatter as
    // patterns, while text2 to text4, text6, text7 and text14 have %1 filled in by arg(). An
    // installed table has to keep the same split, or placeholders and pattern letters would end up
    // in the label.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("NSDateCategory.text1"), QStringLiteral("刚刚")},
        {QStringLiteral("NSDateCategory.text2"), QStringLiteral("%1分钟前")},
        {QStringLiteral("NSDateCategory.text3"), QStringLiteral("%1小时前")},
        {QStringLiteral("NSDateCategory.text4"), QStringLiteral("%1天前")},
        {QStringLiteral("NSDateCategory.text5"), QStringLiteral("MM-dd")},
        {QStringLiteral("NSDateCategory.text6"), QStringLiteral("%1年前")},
        {QStringLiteral("NSDateCategory.text7"), QStringLiteral("昨天 %1")},
        {QStringLiteral("NSDateCategory.text8"), QStringLiteral("昨天 HH:mm")},
        {QStringLiteral("NSDateCategory.text9"), QStringLiteral("凌晨 h:mm")},
        {QStringLiteral("NSDateCategory.text10"), QStringLiteral("上午 h:mm")},
        {QStringLiteral("NSDateCategory.text11"), QStringLiteral("下午 h:mm")},
        {QStringLiteral("NSDateCategory.text12"), QStringLiteral("晚上 h:mm")},
        {QStringLiteral("NSDateCategory.text13"), QStringLiteral("昨天 ah:mm")},
        {QStringLiteral("NSDateCategory.text14"), QStringLiteral("今天 %1")},
    };
    return texts;
}

// Rounds down to whole units already completed: 119 seconds arrive as 1.98 minutes and show as 1.
QString textNumber(const char *key, double value)
{
    return NSDateCategory::text(QString::fromLatin1(key)).arg(qint64(std::floor(value)));
}

QString textNumber(const char *key, qint64 value)
{
    return NSDateCategory::text(QString::fromLatin1(key)).arg(value);
}

QString formatted(const QDateTime &date, const QString &pattern, const Clock &clock, const QString &locale = QString())
{
    return DateFormatter(pattern, clock.timeZone(), locale).stringFromDate(date);
}

// Calendar days from the date's day to today's, in the clock's zone (1 is yesterday).
qint64 daysBeforeToday(const QDateTime &date, const Clock &clock)
{
    // Both instants are moved to the same zone before their dates are taken. 23:30 and 00:10 the
    // next morning are 40 minutes apart yet give 1; a date on a later day gives a negative count.
    return date.toTimeZone(clock.timeZone()).date().daysTo(clock.now().toTimeZone(clock.timeZone()).date());
}

} // namespace

void NSDateCategory::setTextLookup(TextLookup fn)
{
    lookup() = std::move(fn);
}

QString NSDateCategory::text(const QString &key)
{
    if (lookup()) {
        const QString found = lookup()(key);
        // An empty answer counts as no text, so an installed table may cover just some of the
        // keys.
        if (!found.isEmpty())
            return found;
    }
    return builtInTexts().value(key, key);
}

QDateTime NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970(double value)
{
    // 1500000000000 is divided down to 1500000000 seconds, while 1500000000 is taken as it is, so
    // both give the same instant. Rounding after the multiplication keeps fractions of a second to
    // the nearest millisecond.
    const double seconds = value > 140000000000.0 ? value / 1000.0 : value;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

QString NSDateCategory::formattedTimeFromTimeInterval(qint64 timeStamp, const Clock &clock, const QString &locale)
{
    return formattedTime(dateWithTimeIntervalInMilliSecondSince1970(double(timeStamp)), clock, locale);
}

QString NSDateCategory::formattedTime(const QDateTime &date, const Clock &clock, const QString &locale)
{
    // By calendar day: a message of 23:30 yesterday is yesterday's, not today's.
    const qint64 days = daysBeforeToday(date, clock);
    const bool twelveHour = DateFormatter::usesTwelveHourClock(locale);
    QString pattern;
    if (days == 0 && twelveHour) {
        // The hour is read in the clock's zone, like the day count. Hours 0 to 6 take text9, 7 to
        // 11 text10, 12 to 17 text11 and 18 to 23 text12.
        const int hour = date.toTimeZone(clock.timeZone()).time().hour();
        const char *key = hour <= 6 ? "NSDateCategory.text9"
                        : hour <= 11 ? "NSDateCategory.text10"
                        : hour <= 17 ? "NSDateCategory.text11"
                                     : "NSDateCategory.text12";
        pattern = text(QString::fromLatin1(key));
    } else if (days == 0) {
        pattern = QStringLiteral("HH:mm");
    } else if (days == 1) {
        pattern = text(twelveHour ? QStringLiteral("NSDateCategory.text13") : QStringLiteral("NSDateCategory.text8"));
    } else {
        pattern = QStringLiteral("yyyy-MM-dd HH:mm");
    }
    return formatted(date, pattern, clock, locale);
}

double NSDateCategory::timeIntervalSince1970InMilliSecond(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch());
}

QString NSDateCategory::timeIntervalDescription(const QDateTime &date, const Clock &clock)
{
    // Elapsed time alone decides here, not the calendar day: 90000 seconds, or 25 hours, gives
    // text4 with 1. A month counts as 30 days and a year as 365. A date ahead of the clock gives a
    // negative value and so takes text1.
    const double t = double(date.msecsTo(clock.now())) / 1000.0;
    if (t < 60)
        return text(QStringLiteral("NSDateCategory.text1"));
    if (t < 3600)
        return textNumber("NSDateCategory.text2", t / 60);
    if (t < 86400)
        return textNumber("NSDateCategory.text3", t / 3600);
    if (t < 2592000)
        return textNumber("NSDateCategory.text4", t / 86400);
    if (t < 31536000)
        return formatted(date, text(QStringLiteral("NSDateCategory.text5")), clock);
    return textNumber("NSDateCategory.text6", t / 31536000);
}

QString NSDateCategory::minuteDescription(const QDateTime &date, const Clock &clock, const QString &locale)
{
    const qint64 days = daysBeforeToday(date, clock);
    if (days == 0)
        return formatted(date, QStringLiteral("ah:mm"), clock, locale);
    // text7 is a sentence with a slot, so the time is formatted first and then inserted, unlike
    // text8 and text13, which are whole patterns.
    if (days == 1)
        return text(QStringLiteral("NSDateCategory.text7")).arg(formatted(date, QStringLiteral("ah:mm"), clock, locale));
    if (days < 7)
        return formatted(date, QStringLiteral("EEEE ah:mm"), clock, locale);
    return formatted(date, QStringLiteral("yyyy-MM-dd ah:mm"), clock, locale);
}

QString NSDateCategory::formattedDateDescription(const QDateTime &date, const Clock &clock)
{
    const qint64 n = date.secsTo(clock.now());
    if (n < 60)
        return text(QStringLiteral("NSDateCategory.text1"));
    if (n < 3600)
        return textNumber("NSDateCategory.text2", n / 60);
    // Up to six hours the elapsed time wins over the calendar: 23:00 seen at 01:00 is 7200 seconds
    // and gives text3 with 2. Beyond that the day decides, so 20:00 seen at 03:00 gets the
    // yesterday text with its time.
    if (n < 21600)
        return textNumber("NSDateCategory.text3", n / 3600);
    const qint64 days = daysBeforeToday(date, clock);
    const QString time = formatted(date, QStringLiteral("HH:mm"), clock);
    if (days == 0)
        return text(QStringLiteral("NSDateCategory.text14")).arg(time);
    if (days == 1)
        return text(QStringLiteral("NSDateCategory.text7")).arg(time);
    return formatted(date, QStringLiteral("yyyy-MM-dd HH:mm"), clock);
}
