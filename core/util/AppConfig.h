#pragma once

#include <QByteArray>
#include <QString>

// Build-time settings as the running application sees them.
namespace AppConfig {
// The back end's base address, ending in "/". EXH_BASE_URL in the environment replaces
// the built-in one (tests and the run command point the app at the sample back end).
QString baseUrl();
QString appVersion();
QString buildNumber();
QByteArray cipherKey(); // 16 bytes
QByteArray cipherIv();  // 16 bytes
QString imAppKey();
QString pushCertName();
QString baasAppId();
QString baasClientKey();
QString locationKey();
// The chat server, each replaced by the same name in the environment: EXH_IM_SERVER is
// empty for the embedded service or xmpp://HOST[:PORT]; EXH_IM_DOMAIN the XMPP domain
// (empty: the host); EXH_IM_CA an extra trusted CA file; EXH_IM_REGISTER "1" registers
// accounts in-band at first login (demo servers only).
QString imServer();
QString imDomain();
QString imCaFile();
bool imRegister();
} // namespace AppConfig
