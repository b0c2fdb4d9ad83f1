#include "platform/DeviceInfo.h"

#include <QSysInfo>

namespace {
QString g_version;
QString g_model;
} // namespace

QString DeviceInfo::systemVersion()
{
    return g_version.isEmpty() ? QSysInfo::productVersion() : g_version;
}

QString DeviceInfo::localizedModel()
{
    if (!g_model.isEmpty())
        return g_model;
    // A desktop has no model name of its own; its kernel type is the closest honest answer.
    const QString type = QSysInfo::productType();
    return type.isEmpty() ? QStringLiteral("Desktop") : type;
}

void DeviceInfo::setOverride(const QString &systemVersion, const QString &localizedModel)
{
    g_version = systemVersion;
    g_model = localizedModel;
}
