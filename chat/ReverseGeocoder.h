#pragma once

#include <QStringList>

#include <functional>

class QGeoCoordinate;

// Looks up the address of a position. The answer arrives later, on the main thread, with
// the placemark names (first the best) or an error text; none arrives once the geocoder is
// gone. The desktop one names the coordinates; one backed by a map service can replace it.
class ReverseGeocoder
{
public:
    using Completion = std::function<void(const QStringList &placemarkNames, const QString &error)>;

    virtual ~ReverseGeocoder() = default;
    virtual void reverseGeocode(const QGeoCoordinate &coordinate, Completion done) = 0;
};
