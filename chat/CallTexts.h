#pragma once

#include <QString>
#include <QStringList>

#include "im/ImTypes.h"

// The texts of the call screen that follow from the call's state, apart from any widget.
namespace CallTexts {
// The running call time: "00:05", "00:59", "01:00", "59:59", then "1:00:00", "1:00:05".
QString timeText(int seconds);
// String-table key of the call record: "call.over" once the call ran at least a second,
// otherwise by the reason it ended ("call.in", "call.rejected", "call.cancel").
QString recordKey(int timeLength, ImCallEndReason reason);
// String-table key of the status line of an established call, by its connect type.
QString establishedStatusKey(int connectType);
// The six lines of the statistics panel: size, time delay, frame rate, lost count,
// local and remote bit rate.
QStringList statisticsLines(const ImCallStatistics &statistics);
} // namespace CallTexts
