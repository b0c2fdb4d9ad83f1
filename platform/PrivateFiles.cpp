/*
 * Makes the application's files private in two ways: the process umask covers what is created from
 * then on, and a walk over the app's folders strips group and other permissions from what already
 * exists. The walk only takes rights away and gives the owner none.
 */
#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

void restrictPath(const QString &path)
{
    // lstat looks at a link itself, where chmod would change its target; links are therefore
    // passed over, as is a path that cannot be examined.
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    // For example 0755 becomes 0700 and 0644 becomes 0600; the owner's bits and the special bits
    // stay.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        chmod(native.constData(), info.st_mode & 07700);
}

} // namespace

void PrivateFiles::restrictNewFiles()
{
    // A file asked for with 0666 comes out as 0600, a folder asked for with 0777 as 0700.
    umask(077);
}

QStringList PrivateFiles::appFolders()
{
    // QSettings keeps the organisation's files (defaults.ini) in the organisation's folder,
    // above the application's own.
    const QString organisation = QCoreApplication::organizationName();
    const struct
    {
        QStandardPaths::StandardLocation generic;
        QStandardPaths::StandardLocation own;
    } places[] = {{QStandardPaths::GenericDataLocation, QStandardPaths::AppDataLocation},
                  {QStandardPaths::GenericCacheLocation, QStandardPaths::CacheLocation},
                  {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation}};
    QStringList folders;
    for (const auto &place : places) {
        const QString folder = organisation.isEmpty()
            ? QStandardPaths::writableLocation(place.own)
            : QStandardPaths::writableLocation(place.generic) + QLatin1Char('/') + organisation;
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void PrivateFiles::restrictAppFolders()
{
    for (const QString &folder : appFolders())
        restrictTree(folder);
}

void PrivateFiles::restrictTree(const QString &root)
{
    if (!QFileInfo::exists(root))
        return;
    restrictPath(root);
    // Hidden brings in the dot files; without FollowSymlinks the walk does not descend into linked
    // folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        restrictPath(it.next());
}
