/*
 * Builds what a maps app needs to show the way to an exhibition: the destination read from the
 * first pavilion's text coordinates, the two ends of the route, and the launch options.
 */
#include "services/SceneRoute.h"

#include <cmath>

namespace {
std::optional<double> degrees(const QString &text, double limit)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<MapItem> SceneRoute::pavilionPlace(const std::optional<QList<Pavilion>> &pavilions)
{
    if (!pavilions || pavilions->isEmpty())
        return std::nullopt;
    const Pavilion &first = pavilions->constFirst();
    const std::optional<double> latitude = degrees(first.latitude, 90);
    const std::optional<double> longitude = degrees(first.longitude, 180);
    if (!latitude || !longitude)
        return std::nullopt;
    return MapItem{first.name, false, *latitude, *longitude};
}

QList<MapItem> SceneRoute::routeItems(const MapItem &place)
{
    MapItem here;
    here.name = QStringLiteral("我的位置");
    here.isCurrentLocation = true;
    return {here, place};
}

MapLaunchOptions SceneRoute::routeOptions()
{
    return MapLaunchOptions{true, true};
}
