#pragma once

#include "services/MapsOpener.h"

// The desktop's maps opener: no maps application and no tiles offline, so the last place
// goes to the system (ExternalUrl) as "geo:<latitude>,<longitude>"; when nothing handles it, an alert
// shows the place's name and coordinate.
class DesktopMapsOpener : public MapsOpener
{
public:
    void openMaps(const QList<MapItem> &items, const MapLaunchOptions &options) override;
};
