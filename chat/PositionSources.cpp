/*
 * Chooses between a replayed NMEA log and the machine's own position source, and translates Qt's
 * position errors into the codes of LocationError.
 */
#include "chat/PositionSources.h"

#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QtDebug>

#include "platform/widgets/StringTable.h"

QString PositionSources::nmeaLogSetting()
{
    return qEnvironmentVariable("EXH_NMEA_LOG");
}

QGeoPositionInfoSource *PositionSources::create(const QString &nmeaLog, QObject *parent)
{
    if (!nmeaLog.isEmpty()) {
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // The file is a child of the source, so it lives as long as the source reads from it and
        // goes with it on delete. That is also why the warning, which needs the file's error text,
        // comes before the delete.
        auto *log = new QFile(nmeaLog, nmea);
        if (log->open(QIODevice::ReadOnly)) {
            nmea->setDevice(log);
            return nmea;
        }
        qWarning() << "NMEA log" << nmeaLog << "cannot be read:" << log->errorString()
                   << "- using the default position source";
        delete nmea;
    }
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

QGeoPositionInfoSource *PositionSources::createFromSetting(QObject *parent)
{
    return create(nmeaLogSetting(), parent);
}

LocationError PositionSources::errorFrom(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return {0, StringTable::text(QStringLiteral("location.notFoundSuggestion"))};
    case QGeoPositionInfoSource::AccessError:
        return {1, {}};
    default:
        return {2, {}};
    }
}

// Shares code 0 with a timeout; only the suggestion text differs.
LocationError PositionSources::noSourceError()
{
    return {0, StringTable::text(QStringLiteral("location.noSourceSuggestion"))};
}
