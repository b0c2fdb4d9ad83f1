/*
 * Answers a lookup with the coordinate's own numbers as the name, worked out at once but delivered
 * through the event loop of this object's thread.
 */
#include "chat/DesktopReverseGeocoder.h"

#include <QGeoCoordinate>

void DesktopReverseGeocoder::reverseGeocode(const QGeoCoordinate &coordinate, Completion done)
{
    const bool valid = coordinate.isValid();
    // Taken before queueing, so the lambda holds a finished string and needs no reference to the
    // caller's coordinate.
    const QString name = valid ? placemarkName(coordinate) : QString();
    // Queued on this object: nothing arrives once the geocoder is destroyed.
    QMetaObject::invokeMethod(
        this,
        [valid, name, done = std::move(done)] {
            if (valid)
                done({name}, {});
            else
                done({}, QStringLiteral("invalid coordinate"));
        },
        Qt::QueuedConnection);
}

QString DesktopReverseGeocoder::placemarkName(const QGeoCoordinate &coordinate)
{
    return QString::number(coordinate.latitude(), 'f', 5) + QStringLiteral(", ")
           + QString::number(coordinate.longitude(), 'f', 5);
}
