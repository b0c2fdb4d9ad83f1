/*
 * Checks connection settings before a stream uses them: loopback host names, the server setting
 * text and PEM files. Both loaders write their result only after the last check has passed, so a
 * false return leaves the caller's config or list unchanged. The error pointer may be null.
 */
#include "im/xmpp/XmppStreamConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QUrl>

bool XmppStreamConfig::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool XmppStreamConfig::fromServerSetting(const QString &setting, const QString &domain, XmppStreamConfig *config,
                                         QString *error)
{
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!url.isValid() || url.scheme() != QLatin1String("xmpp") || url.host().isEmpty())
        return refuse(QStringLiteral("the IM server must be written xmpp://HOST[:PORT]"));
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        return refuse(QStringLiteral("the IM server setting holds more than a host and a port"));
    if (url.port() == 0)
        return refuse(QStringLiteral("the IM server port is out of range"));
    config->host = url.host();
    config->port = url.port() > 0 ? quint16(url.port()) : 0;
    config->domain = domain.trimmed().isEmpty() ? url.host() : domain.trimmed();
    return true;
}

bool XmppStreamConfig::loadCaFile(const QString &path, QList<QSslCertificate> *certificates, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the CA file");
        return false;
    }
    // Reads 1 MiB at most; a certificate beyond that is not loaded.
    const QList<QSslCertificate> found = QSslCertificate::fromData(file.read(1024 * 1024), QSsl::Pem);
    if (found.isEmpty()) {
        if (error)
            *error = QStringLiteral("the CA file holds no PEM certificate");
        return false;
    }
    *certificates = found;
    return true;
}
