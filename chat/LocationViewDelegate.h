#pragma once

#include <QString>

// Receives the location picked on the location screen.
class LocationViewDelegate
{
public:
    virtual ~LocationViewDelegate() = default;
    virtual void sendLocationLatitude(double latitude, double longitude, const QString &address) = 0;
};
