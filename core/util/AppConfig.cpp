#include "core/util/AppConfig.h"

#include <exh/BuildConfig.h>

QString AppConfig::baseUrl()
{
    QString url = qEnvironmentVariable("EXH_BASE_URL");
    if (url.isEmpty())
        url = QString::fromUtf8(exh::build::kBaseUrl);
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString AppConfig::appVersion() { return QString::fromUtf8(exh::build::kAppVersion); }
QString AppConfig::buildNumber() { return QString::fromUtf8(exh::build::kBuildNumber); }
QByteArray AppConfig::cipherKey() { return QByteArray::fromHex(exh::build::kCipherKeyHex); }
QByteArray AppConfig::cipherIv() { return QByteArray::fromHex(exh::build::kCipherIvHex); }
QString AppConfig::imAppKey() { return QString::fromUtf8(exh::build::kImAppKey); }
QString AppConfig::pushCertName() { return QString::fromUtf8(exh::build::kPushCertName); }
QString AppConfig::baasAppId() { return QString::fromUtf8(exh::build::kBaasAppId); }
QString AppConfig::baasClientKey() { return QString::fromUtf8(exh::build::kBaasClientKey); }
QString AppConfig::locationKey() { return QString::fromUtf8(exh::build::kLocationKey); }
