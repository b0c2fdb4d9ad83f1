#include "support/TestRunner.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/UserDefaults.h"

int runAllTests(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("exhibition-tests"));

    // Stored values of a test run never touch the user's own.
    QTemporaryDir defaultsDir;
    UserDefaults::useFile(defaultsDir.filePath(QStringLiteral("defaults.ini")));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
