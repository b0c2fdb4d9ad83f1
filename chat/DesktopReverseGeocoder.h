#pragma once

#include <QObject>

#include "chat/ReverseGeocoder.h"

// The geocoder of machines without an address service: one placemark named by the
// coordinates, "31.23042, 121.47370" (five decimals). Answers on the next turn of the event
// loop, as a real service would; an invalid coordinate gets an error.
class DesktopReverseGeocoder : public QObject, public ReverseGeocoder
{
    Q_OBJECT
public:
    using QObject::QObject;

    void reverseGeocode(const QGeoCoordinate &coordinate, Completion done) override;

    static QString placemarkName(const QGeoCoordinate &coordinate);
};
