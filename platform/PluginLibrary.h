#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A plug-in of ours (a shared object next to the executable), loaded the first time it is
// needed rather than by the dynamic loader at start. Loading resolves every symbol at once (a
// plug-in that does not match this program fails then, not at a later call), looks up the
// plug-in's entry point (an extern "C" function without arguments) and runs it once; the
// plug-in stays loaded for the life of the process. A failed load can be tried again.
class PluginLibrary
{
public:
    PluginLibrary(const QString &fileName, const QByteArray &entry);

    // The files tried, in order: the file next to the executable, then in ../lib/exhibition
    // (an installed layout). Tests point it elsewhere.
    QStringList searchPaths() const;
    void setSearchPaths(const QStringList &paths);

    // True when the plug-in is loaded and its entry has run (now or before). On failure
    // `error` says which files were tried and why each failed.
    bool load(QString *error = nullptr);
    bool isLoaded() const { return !m_loadedFrom.isEmpty(); }
    QString loadedFrom() const { return m_loadedFrom; }

private:
    QString m_fileName;
    QByteArray m_entry;
    QStringList m_paths;
    bool m_pathsSet = false;
    QString m_loadedFrom;
};
