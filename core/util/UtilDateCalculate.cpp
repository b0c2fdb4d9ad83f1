#include "core/util/UtilDateCalculate.h"

#include "core/util/DateFormatter.h"

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;
constexpr qint64 kWeek = 604800;

// Weekday names by Qt's day of week (1 Monday .. 7 Sunday).
const char *const kWeekdayNames[] = {"", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};

QString dateForm(const QDateTime &item, const QDateTime &now, const QTimeZone &zone, const QString &locale)
{
    const bool thisYear = item.toTimeZone(zone).date().year() == now.toTimeZone(zone).date().year();
    return DateFormatter(thisYear ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"), zone, locale)
        .stringFromDate(item);
}

} // namespace

QString UtilDateCalculate::formateDate(const QString &dateText, const QString &format, const Clock &clock)
{
    Q_UNUSED(format);
    const QTimeZone zone = clock.timeZone();
    const DateFormatter reader(QStringLiteral("yyyy-MM-dd HH:mm:ss"), zone, QStringLiteral("en_US_POSIX"));
    const QDateTime item = reader.dateFromString(dateText);
    if (!item.isValid())
        return QString();
    // Now to the whole second, as the item's text has it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(clock.now().toSecsSinceEpoch(), zone);
    const qint64 d = item.secsTo(now);

    if (d <= kMinute)
        return QStringLiteral("刚刚");
    if (d <= kHour)
        return QStringLiteral("%1分钟前").arg(d / kMinute);
    if (d <= kDay) {
        const QString time = DateFormatter(QStringLiteral("HH:mm"), zone).stringFromDate(item);
        if (item.toTimeZone(zone).date() == now.toTimeZone(zone).date())
            return time;
        return QStringLiteral("昨天 %1").arg(time);
    }
    if (d <= kWeek) {
        // Weeks are counted in China Standard Time, Monday first, by calendar days, so a
        // week that began in the previous month and a Sunday both come out right.
        const QTimeZone china(8 * 3600);
        const QDate today = now.toTimeZone(china).date();
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const QDateTime local = item.toTimeZone(china);
        if (local.date() < monday)
            return dateForm(item, now, china, QStringLiteral("zh_CN"));
        return QStringLiteral("%1 %2:%3")
            .arg(QString::fromUtf8(kWeekdayNames[local.date().dayOfWeek()]))
            .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
            .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    }
    return dateForm(item, now, zone, QString());
}
