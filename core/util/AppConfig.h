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
} // namespace AppConfig
