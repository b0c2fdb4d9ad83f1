#pragma once

#include <QList>
#include <QString>

#include <memory>

// A place handed to the maps application: the user's own position, or a named coordinate.
struct MapItem
{
    QString name;
    bool isCurrentLocation = false;
    double latitude = 0;
    double longitude = 0;
};

struct MapLaunchOptions
{
    bool drivingDirections = false;
    bool showsTraffic = false;
};

// Opens a route in the system's maps application. The app's default hands the system a
// "geo:" address; tests install their own.
class MapsOpener
{
public:
    virtual ~MapsOpener() = default;
    virtual void openMaps(const QList<MapItem> &items, const MapLaunchOptions &options) = 0;

    static MapsOpener &current();
    // nullptr restores the default.
    static void install(std::shared_ptr<MapsOpener> opener);
};
