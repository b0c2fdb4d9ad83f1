#include "im/xmpp/XmppStreamConfig.h"

#include <QHostAddress>

bool XmppStreamConfig::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}
