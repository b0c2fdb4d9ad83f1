#pragma once

#include "core/util/Clock.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Time labels of chat messages and the conversion of message and back-end time values.
// An empty locale is the device's locale.
namespace NSDateCategory {

// Above 140000000000 the value is milliseconds since 1970, otherwise seconds.
QDateTime dateWithTimeIntervalInMilliSecondSince1970(double value);
QString formattedTimeFromTimeInterval(qint64 timeStamp, const Clock &clock = Clock::system(),
                                      const QString &locale = QString());
// "HH:mm" (or the 12-hour patterns) today, the yesterday pattern for yesterday, else
// "yyyy-MM-dd HH:mm"; days are calendar days of the device's time zone.
QString formattedTime(const QDateTime &date, const Clock &clock = Clock::system(),
                      const QString &locale = QString());
double timeIntervalSince1970InMilliSecond(const QDateTime &date);

QString timeIntervalDescription(const QDateTime &date, const Clock &clock = Clock::system());
QString minuteDescription(const QDateTime &date, const Clock &clock = Clock::system(),
                          const QString &locale = QString());
QString formattedDateDescription(const QDateTime &date, const Clock &clock = Clock::system());

// The texts "NSDateCategory.text1" .. "text14" come from the application's string table
// when one is installed; a key without a text yields the built-in text, and a key that has
// neither yields the key itself.
using TextLookup = std::function<QString(const QString &key)>;
void setTextLookup(TextLookup lookup);
QString text(const QString &key);

} // namespace NSDateCategory
