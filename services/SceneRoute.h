#pragma once

#include <QList>

#include <optional>

#include "core/model/Records.h"
#include "services/MapsOpener.h"

// The hub's route: from the user's position to the exhibition's first pavilion.
namespace SceneRoute {
// The first pavilion as a map place; none without pavilions, or when its latitude or
// longitude is not a number within ±90 / ±180.
std::optional<MapItem> pavilionPlace(const std::optional<QList<Pavilion>> &pavilions);
// "我的位置" (the current location), then the place.
QList<MapItem> routeItems(const MapItem &place);
// Driving directions with traffic shown.
MapLaunchOptions routeOptions();
} // namespace SceneRoute
