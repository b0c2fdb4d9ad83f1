/*
 * Serves settings compiled into the build, some of which environment variables can replace at run
 * time. Nothing is cached: a call reads the environment or converts the constant anew, so a
 * changed variable shows on the next call. An empty variable counts as unset for the base address,
 * but as a real value for the chat settings.
 */
#include "core/util/AppConfig.h"

#include <exh/BuildConfig.h>

namespace {

// The environment wins over the built-in value, even when it is set but empty.
QString setting(const char *name, const char *builtIn)
{
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(builtIn);
}

} // namespace

QString AppConfig::baseUrl()
{
    QString url = qEnvironmentVariable("EXH_BASE_URL");
    if (url.isEmpty())
        url = QString::fromUtf8(exh::build::kBaseUrl);
    // A missing slash is added, so "host/api" becomes "host/api/"; an address that already ends in
    // one is left alone.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QString AppConfig::appVersion() { return QString::fromUtf8(exh::build::kAppVersion); }
QString AppConfig::buildNumber() { return QString::fromUtf8(exh::build::kBuildNumber); }
// Two hex digits make one byte, so a 16-byte key takes 32 digits.
QByteArray AppConfig::cipherKey() { return QByteArray::fromHex(exh::build::kCipherKeyHex); }
QByteArray AppConfig::cipherIv() { return QByteArray::fromHex(exh::build::kCipherIvHex); }
QString AppConfig::imAppKey() { return QString::fromUtf8(exh::build::kImAppKey); }
QString AppConfig::pushCertName() { return QString::fromUtf8(exh::build::kPushCertName); }
QString AppConfig::baasAppId() { return QString::fromUtf8(exh::build::kBaasAppId); }
QString AppConfig::baasClientKey() { return QString::fromUtf8(exh::build::kBaasClientKey); }
QString AppConfig::locationKey() { return QString::fromUtf8(exh::build::kLocationKey); }
QString AppConfig::imServer() { return setting("EXH_IM_SERVER", exh::build::kImServer).trimmed(); }
QString AppConfig::imDomain() { return setting("EXH_IM_DOMAIN", exh::build::kImDomain).trimmed(); }
QString AppConfig::imCaFile() { return setting("EXH_IM_CA", exh::build::kImCa); }
// The value is compared untrimmed, so "1 " and "true" both mean false.
bool AppConfig::imRegister() { return setting("EXH_IM_REGISTER", exh::build::kImRegister) == QLatin1String("1"); }
