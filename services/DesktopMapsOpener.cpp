/*
 * Hands the last item of the list to the system as a geo address with six decimals, and falls back
 * to an alert with the same coordinate.
 */
#include "services/DesktopMapsOpener.h"

#include <QUrl>

#include "platform/Alerts.h"
#include "platform/ExternalUrl.h"

void DesktopMapsOpener::openMaps(const QList<MapItem> &items, const MapLaunchOptions &)
{
    // An empty list, or one ending at the current location, names no place to show.
    if (items.isEmpty() || items.constLast().isCurrentLocation)
        return;
    const MapItem &place = items.constLast();
    const QString coordinate = QStringLiteral("%1,%2").arg(place.latitude, 0, 'f', 6).arg(place.longitude, 0, 'f', 6);
    if (ExternalUrl::open(QUrl(QStringLiteral("geo:") + coordinate)))
        return;
    showAlertWithMessage(QStringLiteral("%1\n%2").arg(place.name, coordinate));
}
