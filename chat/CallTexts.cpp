/*
 * Turns call seconds, end reasons, connect types and statistics into display text or string-table
 * keys. The functions keep no state, so the call screen can ask again at each tick or status
 * change.
 */
#include "chat/CallTexts.h"

#include "platform/widgets/StringTable.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString keyAndValue(const char *key, int value)
{
    return StringTable::text(QString::fromLatin1(key)) + QString::number(value);
}

} // namespace

QString CallTexts::timeText(int seconds)
{
    const int t = qMax(0, seconds);
    if (t < 3600)
        return twoDigits(t / 60) + QLatin1Char(':') + twoDigits(t % 60);
    // The hour is not padded, but minutes and seconds are: 3725 gives 1, 125 / 60 = 2 and 5, so
    // "1:02:05".
    return QString::number(t / 3600) + QLatin1Char(':') + twoDigits(t % 3600 / 60) + QLatin1Char(':') + twoDigits(t % 60);
}

QString CallTexts::recordKey(int timeLength, ImCallEndReason reason)
{
    // Once time was counted the reason no longer matters; it picks the text only for a call that
    // never ran.
    if (timeLength > 0)
        return QStringLiteral("call.over");
    // The cases are the enum's numeric values, so renumbering ImCallEndReason would change which
    // text is chosen.
    switch (int(reason)) {
    case 5:
        return QStringLiteral("call.in");
    case 4:
        return QStringLiteral("call.rejected");
    case 3:
        return QStringLiteral("call.cancel");
    default:
        return QStringLiteral("call.over");
    }
}

QString CallTexts::establishedStatusKey(int connectType)
{
    switch (connectType) {
    case 2:
        return QStringLiteral("call.speak.relay");
    case 1:
        return QStringLiteral("call.speak.direct");
    default:
        return QStringLiteral("call.speak");
    }
}

QStringList CallTexts::statisticsLines(const ImCallStatistics &statistics)
{
    // The order matters: the call screen writes line i into its label i.
    return {StringTable::text(QStringLiteral("call.videoSize")) + QString::number(statistics.videoWidth) + QLatin1Char('/')
                + QString::number(statistics.videoHeight),
            keyAndValue("call.videoTimedelay", statistics.timeDelay),
            keyAndValue("call.videoFramerate", statistics.frameRate),
            keyAndValue("call.videoLostcnt", statistics.lostCount),
            keyAndValue("call.videoLocalBitrate", statistics.localBitrate),
            keyAndValue("call.videoRemoteBitrate", statistics.remoteBitrate)};
}
