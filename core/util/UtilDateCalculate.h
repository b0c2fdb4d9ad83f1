#pragma once

#include "core/util/Clock.h"

#include <QString>

// Short relative texts for the times of forum replies and news items.
class UtilDateCalculate
{
public:
    // dateText is "yyyy-MM-dd HH:mm:ss" in the device's time zone; format does not change
    // the result. A null QString when the text does not read.
    static QString formateDate(const QString &dateText, const QString &format,
                               const Clock &clock = Clock::system());
};
