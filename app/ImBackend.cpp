#include "app/ImBackend.h"

#include <QDebug>
#include <QSslCertificate>

#include "core/util/AppConfig.h"
#include "im/ImClient.h"
#include "im/xmpp/XmppImClient.h"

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
    if (!ca.isEmpty()) {
        config.extraCaCertificates = QSslCertificate::fromPath(ca, QSsl::Pem);
        if (config.extraCaCertificates.isEmpty())
            qWarning().noquote() << "No CA certificate could be read from EXH_IM_CA";
    }
    config.registerAccounts = AppConfig::imRegister();
    ImClient::setDefaultFactory([config] { return XmppImClient::createDefault(config); });
    return true;
}
