#pragma once

#include <QString>

// What the device says about itself, for the "Exh-Agent" header.
namespace DeviceInfo {
QString systemVersion();
QString localizedModel();
// Tests pin both values ("9.3", "iPhone"); empty texts restore the real ones.
void setOverride(const QString &systemVersion, const QString &localizedModel);
} // namespace DeviceInfo
