/*
 * Turns the script's call into a Qt signal, both texts unchanged.
 */
#include "services/web/LinkBridgeChannel.h"

void LinkBridgeChannel::report(const QString &link, const QString &origin)
{
    emit reported(link, origin);
}
