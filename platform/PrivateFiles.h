#pragma once

#include <QString>
#include <QStringList>

// The app's data, settings and cache folders hold the user's session, profile and pictures:
// they are for the user alone (folders 0700, files 0600).
class PrivateFiles
{
public:
    // From now on every file and folder of this process is made for the user alone. Runs
    // first in main, before anything is written.
    static void restrictNewFiles();
    // The folders of this application's own: the organisation's folder under each of the
    // user's data, cache and settings places (the application's own without one).
    static QStringList appFolders();
    // Takes group and other access away in the app's folders that earlier runs left open.
    static void restrictAppFolders();
    // The same for one tree; symbolic links are neither followed nor changed.
    static void restrictTree(const QString &root);
};
