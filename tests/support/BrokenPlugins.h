#pragma once

#include <QFile>
#include <QLibraryInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// The three ways a plug-in fails to load, for the tests of each plug-in's fallback.
struct BrokenPlugin
{
    const char *what;
    QString path;
    QString reason; // what the logged failure names
};

// No file there; a file of the plug-in's name (written into `dir`) that is no shared object;
// a real shared object (Qt Core) without the plug-in's entry point.
inline QList<BrokenPlugin> brokenPlugins(const QTemporaryDir &dir, const QString &fileName,
                                         const QString &entryPoint)
{
    const QString notLibrary = dir.filePath(fileName);
    QFile file(notLibrary);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a shared object\n");
    const QString noEntry = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    return {{"missing file", dir.filePath(QStringLiteral("gone/") + fileName), QStringLiteral("not found")},
            {"not a shared object", notLibrary, notLibrary},
            {"no entry point", noEntry, entryPoint}};
}
