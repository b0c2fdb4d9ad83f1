#include "services/web/WebEngineSetup.h"

#include <QCoreApplication>

#include <unistd.h>

void WebEngineSetup::beforeApplication()
{
    // Chromium's sandbox refuses to run as root (containers, CI).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
