#pragma once

#include <QString>
#include <QVariant>

// Small typed helpers over the user defaults; each setter writes to storage at once.
// Also reads and writes one value as an archive file.
class CoreArchive
{
public:
    static void setBool(bool value, const QString &key);
    static bool boolForKey(const QString &key);
    static void setStr(const QVariant &value, const QString &key);
    static QVariant strForKey(const QString &key);
    static void removeStrForKey(const QString &key);
    static void setInt(qint64 value, const QString &key);
    static qint64 intForKey(const QString &key);
    static void setFloat(double value, const QString &key);
    static double floatForKey(const QString &key);

    // An invalid QVariant writes an archive of nothing; the file is kept.
    static bool archiveRootObject(const QVariant &object, const QString &path);
    static bool removeRootObjectWithFile(const QString &path);
    // Nothing (an invalid QVariant) for a missing, empty or unreadable archive.
    static QVariant unarchiveObjectWithFile(const QString &path);
};
