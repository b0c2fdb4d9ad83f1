#pragma once

#include "core/util/Clock.h"

#include <QDateTime>
#include <QString>

// Small date helpers; days are calendar days of the clock's time zone.
namespace NSDateExtend {

struct Components
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum Unit {
    Year = 1 << 0,
    Month = 1 << 1,
    Day = 1 << 2,
    Hour = 1 << 3,
    Minute = 1 << 4,
    Second = 1 << 5,
};

QString timestamp(const QDateTime &date); // whole seconds since 1970
Components components(const QDateTime &date, const Clock &clock = Clock::system());
bool isThisYear(const QDateTime &date, const Clock &clock = Clock::system());
// True when the date's day plus n days is today, also across a month's end.
bool calWithValue(const QDateTime &date, int n, const Clock &clock = Clock::system());
bool isToday(const QDateTime &date, const Clock &clock = Clock::system());
bool isYesToday(const QDateTime &date, const Clock &clock = Clock::system());
// Midnight of the date's day.
QDateTime ymdDate(const QDateTime &date, const Clock &clock = Clock::system());
// The difference from `from` to `to` in the given units, largest first (each unit takes what
// the larger ones leave); units not asked for stay 0.
Components dateComponents(int units, const QDateTime &from, const QDateTime &to,
                          const Clock &clock = Clock::system());

} // namespace NSDateExtend

namespace NSStringExtend {
// The text read as seconds since 1970. Read as double: a float would be off by up to a minute.
QDateTime date(const QString &text);
} // namespace NSStringExtend
