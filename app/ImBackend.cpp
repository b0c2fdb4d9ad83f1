/*
 * Turns the chat settings into an XMPP configuration and installs a client factory that holds its
 * own copy of it. With no server set, nothing is installed and the result is still true.
 */
#include "app/ImBackend.h"

#include <QDebug>

#include "core/util/AppConfig.h"
#include "im/ImClient.h"
#include "im/xmpp/XmppImClient.h"
#include "im/xmpp/XmppStreamConfig.h"

bool ImBackend::install()
{
    const QString server = AppConfig::imServer();
    if (server.isEmpty())
        return true;
    XmppImConfig config;
    config.domain = AppConfig::imDomain();
    QString error;
    if (!XmppImConfig::parseServer(server, &config, &error)) {
        qWarning().noquote() << error << "- the embedded chat service is used";
        return false;
    }
    const QString ca = AppConfig::imCaFile();
    // An unreadable CA file only causes a warning; the XMPP factory is installed all the same.
    if (!ca.isEmpty() && !XmppStreamConfig::loadCaFile(ca, &config.extraCaCertificates, &error))
        qWarning().noquote() << "EXH_IM_CA:" << error;
    config.registerAccounts = AppConfig::imRegister();
    ImClient::setDefaultFactory([config] { return XmppImClient::createDefault(config); });
    return true;
}
