/*
 * Checks how moments become display texts and how date texts and numbers become moments. Where a
 * result depends on the present, a TestClock supplies a fixed now and device zone, so nothing here
 * depends on when or where it runs. Two tables of cases feed parameterized tests for relative
 * dates and chat labels, while the single tests cover zones, replaced texts, number units,
 * calendar days and strict reading.
 */
#include "core/util/Clock.h"
#include "core/util/DateExtend.h"
#include "core/util/DateFormatter.h"
#include "core/util/NSDateCategory.h"
#include "core/util/UtilDateCalculate.h"

#include <gtest/gtest.h>

namespace {

// Named explicitly so that the expected texts do not change with the zone of the machine running
// the tests.
const QTimeZone kShanghai("Asia/Shanghai");

QDateTime at(const char *text, const QTimeZone &zone = kShanghai)
{
    // The text is first read without regard to the zone, then its date and time are put into the
    // wanted zone unchanged. "20:00:00" with UTC means 20:00 UTC, with no conversion from local
    // time. The text must follow this exact pattern, or the result is invalid.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime(t.date(), t.time(), zone);
}

// Both now and item are Shanghai wall time. The item is kept as raw text because reading it is
// part of what is tested, including texts that cannot be read.
struct RelativeCase
{
    const char *name;
    const char *now;
    const char *item;
    const char *expected; // nullptr: no text
};

class RelativeDateText : public ::testing::TestWithParam<RelativeCase>
{
};

// The cases sit on the edges of each form. An item 60 seconds old is still "刚刚" and 61 seconds
// gives "1分钟前"; 3600 seconds is still "60分钟前", and 3601 switches to the time of day. Beyond that
// the calendar decides: yesterday, then a weekday within the week from Monday, then month and day,
// with the year added for an earlier year. The weekday wins over the year: on 2027-01-01 the item
// of 2026-12-31 is "星期四", while 2026-12-27 lies before that week and shows its year.
TEST_P(RelativeDateText, FromNow)
{
    const RelativeCase &c = GetParam();
    const TestClock clock(at(c.now), kShanghai);
    const QString text = UtilDateCalculate::formateDate(QString::fromLatin1(c.item),
                                                        QStringLiteral("YY/MM/dd hh:mm:ss"), clock);
    // Unreadable input gives a null text, which is stricter than empty: an empty but non-null
    // QString would fail here.
    if (!c.expected)
        EXPECT_TRUE(text.isNull()) << text.toStdString();
    else
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
}

// 2026-12-16 is a Wednesday.
INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeDateText,
    ::testing::Values(
        RelativeCase{"Future", "2026-12-16 12:00:00", "2026-12-16 12:05:00", "刚刚"},
        RelativeCase{"SixtySeconds", "2026-12-16 12:00:00", "2026-12-16 11:59:00", "刚刚"},
        RelativeCase{"SixtyOneSeconds", "2026-12-16 12:00:00", "2026-12-16 11:58:59", "1分钟前"},
        RelativeCase{"OneHour", "2026-12-16 12:00:00", "2026-12-16 11:00:00", "60分钟前"},
        RelativeCase{"SameDayTime", "2026-12-16 12:00:00", "2026-12-16 10:59:59", "10:59"},
        RelativeCase{"YesterdayAcrossMidnight", "2026-12-16 00:30:00", "2026-12-15 23:29:59", "昨天 23:29"},
        RelativeCase{"WeekdayMidnight", "2026-12-16 12:00:00", "2026-12-14 00:00:00", "星期一 00:00"},
        RelativeCase{"WeekdayLeadingZero", "2026-12-16 12:00:00", "2026-12-15 09:05:00", "星期二 09:05"},
        RelativeCase{"BeforeThisWeek", "2026-12-16 12:00:00", "2026-12-13 09:05:00", "12-13 09:05"},
        // This week began on Monday the 1st: the 28th of May is last week.
        RelativeCase{"WeekCrossingMonth", "2026-06-02 12:00:00", "2026-05-28 10:00:00", "05-28 10:00"},
        RelativeCase{"MondayOfWeek", "2026-06-02 12:00:00", "2026-06-01 10:00:00", "星期一 10:00"},
        // A Sunday belongs to the week that began on Monday the 14th.
        RelativeCase{"SundayKeepsItsWeek", "2026-12-20 12:00:00", "2026-12-14 10:00:00", "星期一 10:00"},
        RelativeCase{"ExactlyOneWeek", "2026-12-16 12:00:00", "2026-12-09 12:00:00", "12-09 12:00"},
        RelativeCase{"OverOneWeek", "2026-12-16 12:00:00", "2026-12-09 11:59:59", "12-09 11:59"},
        RelativeCase{"WeekdayAcrossYear", "2027-01-01 12:00:00", "2026-12-31 10:00:00", "星期四 10:00"},
        RelativeCase{"EarlierYearThisRange", "2027-01-01 12:00:00", "2026-12-27 10:00:00", "2026-12-27 10:00"},
        RelativeCase{"EarlierYear", "2027-01-01 12:00:00", "2026-11-01 10:00:00", "2026-11-01 10:00"},
        RelativeCase{"Unreadable", "2026-12-16 12:00:00", "2026/12/16 10:00:00", nullptr},
        RelativeCase{"OutOfRangeHour", "2026-12-16 12:00:00", "2026-12-16 25:00:00", nullptr},
        RelativeCase{"TrailingText", "2026-12-16 12:00:00", "2026-12-16 10:00:00x", nullptr},
        RelativeCase{"Empty", "2026-12-16 12:00:00", "", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RelativeDateTextZone, WeekdayIsChinaTimeWhateverTheDevice)
{
    // Device on UTC: 20:00 UTC on the 16th is Thursday 04:00 in China; the item is
    // Wednesday 01:00 in China.
    const TestClock clock(at("2026-12-16 20:00:00", QTimeZone::utc()), QTimeZone::utc());
    // The item is read in the device's zone and only then shown in China time: 17:00 UTC on the
    // 15th plus 8 hours is 01:00 on Wednesday the 16th. Reading it directly as China time would
    // give Tuesday 17:00 instead.
    EXPECT_EQ(UtilDateCalculate::formateDate(QStringLiteral("2026-12-15 17:00:00"), QString(), clock),
              QStringLiteral("星期三 01:00"));
    // Sunday 04:00 in China, before the week that began on Monday the 14th there; the date
    // form is written in China time too.
    EXPECT_EQ(UtilDateCalculate::formateDate(QStringLiteral("2026-12-12 20:00:00"), QString(), clock),
              QStringLiteral("12-13 04:00"));
}

// The locale is part of each case because it decides between the 24-hour and the 12-hour forms.
struct ChatCase
{
    const char *name;
    const char *date;
    const char *locale;
    const char *expected;
};

class ChatTimeLabel : public ::testing::TestWithParam<ChatCase>
{
};

// All cases share one now, 15:00 on the 16th in Shanghai, so only the item's date and the locale
// vary.
TEST_P(ChatTimeLabel, ByCalendarDay)
{
    const ChatCase &c = GetParam();
    const TestClock clock(at("2026-12-16 15:00:00"), kShanghai);
    EXPECT_EQ(NSDateCategory::formattedTime(at(c.date), clock, QString::fromLatin1(c.locale)),
              QString::fromUtf8(c.expected));
}

// Days are compared by calendar date, not by elapsed hours, and any day other than today or
// yesterday, tomorrow included, gets its full date. In the 12-hour form today's times carry a word
// for the part of the day: 06:59 is "凌晨" and 07:00 is already "上午". Yesterday's carry AM or PM
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatTimeLabel,
    ::testing::Values(ChatCase{"Today24h", "2026-12-16 09:05:00", "zh_CN", "09:05"},
                      ChatCase{"StartOfToday", "2026-12-16 00:00:00", "zh_CN", "00:00"},
                      // 30 minutes before today's start is yesterday's, not today's.
                      ChatCase{"HalfHourBeforeToday", "2026-12-15 23:30:00", "zh_CN", "昨天 23:30"},
                      ChatCase{"NinetyMinutesBeforeToday", "2026-12-15 22:30:00", "zh_CN", "昨天 22:30"},
                      ChatCase{"TwoDaysAgo", "2026-12-14 22:30:00", "zh_CN", "2026-12-14 22:30"},
                      ChatCase{"Tomorrow", "2026-12-17 01:00:00", "zh_CN", "2026-12-17 01:00"},
                      ChatCase{"EarlyMorning12h", "2026-12-16 06:59:00", "en_US", "凌晨 6:59"},
                      ChatCase{"Morning12h", "2026-12-16 07:00:00", "en_US", "上午 7:00"},
                      ChatCase{"Afternoon12h", "2026-12-16 13:15:00", "en_US", "下午 1:15"},
                      ChatCase{"Evening12h", "2026-12-16 18:00:00", "en_US", "晚上 6:00"},
                      ChatCase{"Yesterday12h", "2026-12-15 23:30:00", "en_US", "昨天 PM11:30"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatTimeLabel, StringTableTextWinsAndMissingKeyIsItsOwnPattern)
{
    const TestClock clock(at("2026-12-16 15:00:00"), kShanghai);
    // The lookup is shared by later calls, not tied to this clock or label. It answers for one key
    // only and returns a null text for others.
    NSDateCategory::setTextLookup([](const QString &key) {
        // The looked-up text is used as a date pattern: the quotes mark Y as literal, so 08:00
        // comes out as "Y 08:00".
        return key == QLatin1String("NSDateCategory.text8") ? QStringLiteral("'Y' HH:mm") : QString();
    });
    EXPECT_EQ(NSDateCategory::formattedTime(at("2026-12-15 08:00:00"), clock, QStringLiteral("zh_CN")),
              QStringLiteral("Y 08:00"));
    // Resetting keeps the replaced pattern out of later tests. The check before it is an EXPECT,
    // so this line runs even when that check fails.
    NSDateCategory::setTextLookup({});
    EXPECT_EQ(NSDateCategory::text(QStringLiteral("NSDateCategory.text99")), QStringLiteral("NSDateCategory.text99"));
}

TEST(TimeValues, MillisecondsOrSeconds)
{
    using NSDateCategory::dateWithTimeIntervalInMilliSecondSince1970;
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(0).toMSecsSinceEpoch(), 0);
    // The unit is guessed from the size. Up to and including 140000000000 the number counts
    // seconds and is multiplied by 1000; one more and it is taken as milliseconds unchanged.
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(140000000000.0).toMSecsSinceEpoch(), 140000000000000LL);
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(140000000001.0).toMSecsSinceEpoch(), 140000000001LL);
    // The fraction of a second survives: 1700000000.5 seconds become 1700000000500 milliseconds.
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(1700000000.5).toMSecsSinceEpoch(), 1700000000500LL);

    const TestClock clock(at("2026-12-16 15:00:00"), kShanghai);
    const qint64 stamp = at("2026-12-16 09:05:00").toMSecsSinceEpoch();
    EXPECT_EQ(NSDateCategory::formattedTimeFromTimeInterval(stamp, clock, QStringLiteral("zh_CN")), "09:05");
    // The stamp falls on a whole second, so the division loses nothing, and both units must lead
    // to the same label.
    EXPECT_EQ(NSDateCategory::formattedTimeFromTimeInterval(stamp / 1000, clock, QStringLiteral("zh_CN")), "09:05");
    EXPECT_EQ(NSDateCategory::timeIntervalSince1970InMilliSecond(QDateTime::fromMSecsSinceEpoch(1234)), 1234.0);
}

TEST(DateDescriptions, UncalledHelpers)
{
    const TestClock clock(at("2026-12-16 15:00:00"), kShanghai);
    const QDateTime now = clock.now();
    EXPECT_EQ(NSDateCategory::timeIntervalDescription(now.addSecs(-30), clock), "刚刚");
    // Units are cut down, not rounded up: 125 seconds are 2 minutes, and the 800 days further down
    // are 2 years.
    EXPECT_EQ(NSDateCategory::timeIntervalDescription(now.addSecs(-125), clock), "2分钟前");
    EXPECT_EQ(NSDateCategory::timeIntervalDescription(now.addDays(-3), clock), "3天前");
    EXPECT_EQ(NSDateCategory::timeIntervalDescription(at("2026-10-01 10:00:00"), clock), "10-01");
    EXPECT_EQ(NSDateCategory::timeIntervalDescription(now.addDays(-800), clock), "2年前");
    // Two hours ago is counted in hours, but 08:00, seven hours before now, already gets "今天" and
    // its time. Both are the same calendar day.
    EXPECT_EQ(NSDateCategory::formattedDateDescription(now.addSecs(-7200), clock), "2小时前");
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at("2026-12-16 08:00:00"), clock), "今天 08:00");
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at("2026-12-15 20:00:00"), clock), "昨天 20:00");
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at("2026-12-10 20:00:00"), clock), "2026-12-10 20:00");
    EXPECT_EQ(NSDateCategory::minuteDescription(at("2026-12-16 08:00:00"), clock, "en_US"), "AM8:00");
    EXPECT_EQ(NSDateCategory::minuteDescription(at("2026-12-15 20:00:00"), clock, "en_US"), "昨天 PM8:00");
    // The 12th is four days back and gets a weekday name in the locale's language. "昨天" above
    // stays Chinese even under en_US.
    EXPECT_EQ(NSDateCategory::minuteDescription(at("2026-12-12 20:00:00"), clock, "en_US"), "Saturday PM8:00");
    EXPECT_EQ(NSDateCategory::minuteDescription(at("2026-11-12 20:00:00"), clock, "en_US"), "2026-11-12 PM8:00");
}

TEST(DateExtend, CalendarDaysAcrossMonthEnd)
{
    // Now is the first of a month, so yesterday has day number 30. Subtracting bare day numbers
    // would miss it.
    const TestClock clock(at("2026-12-01 08:00:00"), kShanghai);
    EXPECT_TRUE(NSDateExtend::isYesToday(at("2026-11-30 23:00:00"), clock));
    EXPECT_FALSE(NSDateExtend::isToday(at("2026-11-30 23:00:00"), clock));
    EXPECT_TRUE(NSDateExtend::isToday(at("2026-12-01 00:00:00"), clock));
    EXPECT_TRUE(NSDateExtend::isThisYear(at("2026-01-01 00:00:00"), clock));
    EXPECT_FALSE(NSDateExtend::isThisYear(at("2025-12-31 23:59:59"), clock));
    // The time of day is cut to midnight in the clock's zone, while the date stays.
    EXPECT_EQ(NSDateExtend::ymdDate(at("2026-11-30 23:00:00"), clock), at("2026-11-30 00:00:00"));
    // The timestamp is text in whole seconds; the 400 milliseconds are dropped.
    EXPECT_EQ(NSDateExtend::timestamp(QDateTime::fromMSecsSinceEpoch(1700000000400)), "1700000000");

    const auto c = NSDateExtend::components(at("2026-11-30 23:04:05"), clock);
    EXPECT_EQ((std::array{c.year, c.month, c.day, c.hour, c.minute, c.second}),
              (std::array{2026, 11, 30, 23, 4, 5}));
    // The units asked for are filled from the largest down: the span is 3 days, 3 hours and 30
    // minutes. Minutes were not requested, so they stay 0 and the remaining half hour is not
    // reported.
    const auto diff = NSDateExtend::dateComponents(NSDateExtend::Day | NSDateExtend::Hour,
                                                   at("2026-11-28 10:00:00"), at("2026-12-01 13:30:00"), clock);
    EXPECT_EQ(diff.day, 3);
    EXPECT_EQ(diff.hour, 3);
    EXPECT_EQ(diff.minute, 0);
}

TEST(StringExtend, SecondsTextKeepsEverySecond)
{
    // A single-precision read would land on a multiple of 128 seconds.
    EXPECT_EQ(NSStringExtend::date(QStringLiteral("1700000063")).toSecsSinceEpoch(), 1700000063);
    // Text that is not a number gives the epoch, a valid date, so callers cannot detect the
    // failure through isValid.
    EXPECT_EQ(NSStringExtend::date(QStringLiteral("abc")).toSecsSinceEpoch(), 0);
}

TEST(DateFormatterTest, StrictReadAndTwelveHourLocales)
{
    const DateFormatter f(QStringLiteral("yyyy-MM-dd HH:mm:ss"), kShanghai, QStringLiteral("en_US_POSIX"));
    EXPECT_EQ(f.dateFromString(QStringLiteral("2026-12-16 10:00:00")), at("2026-12-16 10:00:00"));
    // The text must fill the whole pattern: a date without its time is refused, not completed with
    // midnight.
    EXPECT_FALSE(f.dateFromString(QStringLiteral("2026-12-16")).isValid());
    EXPECT_TRUE(DateFormatter::usesTwelveHourClock(QStringLiteral("en_US")));
    EXPECT_FALSE(DateFormatter::usesTwelveHourClock(QStringLiteral("de_DE")));
}

} // namespace
