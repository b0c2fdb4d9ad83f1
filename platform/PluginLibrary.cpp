/*
 * Tries the search paths in turn until one library loads and has the entry point, then remembers
 * the path and runs the entry. The remembered path doubles as the loaded flag, so later calls
 * return at once, while a failure leaves it empty and lets the next call search again.
 */
#include "platform/PluginLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

PluginLibrary::PluginLibrary(const QString &fileName, const QByteArray &entry)
    : m_fileName(fileName)
    , m_entry(entry)
{
}

QStringList PluginLibrary::searchPaths() const
{
    // A flag of its own, so an empty list that was set means no places rather than the defaults.
    if (m_pathsSet)
        return m_paths;
    const QDir dir(QCoreApplication::applicationDirPath());
    // For an executable in /opt/app/bin the second place is /opt/app/lib/exhibition.
    return {dir.absoluteFilePath(m_fileName),
            QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../lib/exhibition/") + m_fileName))};
}

void PluginLibrary::setSearchPaths(const QStringList &paths)
{
    m_paths = paths;
    m_pathsSet = true;
}

bool PluginLibrary::load(QString *error)
{
    if (isLoaded())
        return true;
    QStringList failures;
    for (const QString &path : searchPaths()) {
        if (!QFileInfo::exists(path)) {
            failures << path + QStringLiteral(": not found");
            continue;
        }
        // Never unloaded (the libraries our plug-ins bring cannot be), so the handle may go.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        auto entry = reinterpret_cast<void (*)()>(library.resolve(m_entry.constData()));
        if (!entry) {
            failures << path + QStringLiteral(": no ") + QLatin1String(m_entry);
            continue;
        }
        // Marked loaded first: the entry may ask for what the plug-in provides.
        m_loadedFrom = path;
        entry();
        return true;
    }
    // Only an empty search list gets here without a reason noted.
    if (failures.isEmpty())
        failures << m_fileName + QStringLiteral(": no place to look for it");
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return false;
}
