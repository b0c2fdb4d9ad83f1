#pragma once

#include <QGeoPositionInfoSource>
#include <QString>

// A failure to locate the user as the location screen reads it: code 0 means no position
// has been found (yet), 1 that access was refused, 2 anything else; the recovery suggestion
// is the text the user is shown for code 0.
struct LocationError
{
    int code = 2;
    QString recoverySuggestion;
};

// Where the user's position comes from: the machine's default position source, or an NMEA
// log replayed in simulation mode (machines without a position service, walks).
namespace PositionSources {
// The NMEA log named by $EXH_NMEA_LOG; empty when unset.
QString nmeaLogSetting();
// The log replayed when `nmeaLog` names a readable file, else the default source; null when
// the machine has none. A log that cannot be opened is reported and the default used.
QGeoPositionInfoSource *create(const QString &nmeaLog, QObject *parent = nullptr);
// The source chosen by the setting.
QGeoPositionInfoSource *createFromSetting(QObject *parent = nullptr);

LocationError errorFrom(QGeoPositionInfoSource::Error error);
// No position source on this machine: nothing will ever be found.
LocationError noSourceError();
} // namespace PositionSources
