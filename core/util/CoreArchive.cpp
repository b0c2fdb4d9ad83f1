/*
 * Keeps small values in the user defaults and whole objects in archive files. Setters all go
 * through store(), which synchronizes after each write. An archive is a magic number followed by
 * one QVariant, and reading returns an invalid QVariant on failure.
 */
#include "core/util/CoreArchive.h"

#include "platform/UserDefaults.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace {
constexpr quint32 kArchiveMagic = 0x4B415243; // "KARC"

void store(const QString &key, const QVariant &value)
{
    auto &defaults = UserDefaults::standard();
    defaults.setValue(key, value);
    defaults.synchronize();
}
} // namespace

void CoreArchive::setBool(bool value, const QString &key) { store(key, value); }
bool CoreArchive::boolForKey(const QString &key) { return UserDefaults::standard().boolForKey(key); }
void CoreArchive::setStr(const QVariant &value, const QString &key) { store(key, value); }
QVariant CoreArchive::strForKey(const QString &key) { return UserDefaults::standard().value(key); }
void CoreArchive::removeStrForKey(const QString &key) { store(key, QVariant()); }
void CoreArchive::setInt(qint64 value, const QString &key) { store(key, value); }
qint64 CoreArchive::intForKey(const QString &key) { return UserDefaults::standard().integerForKey(key); }
// Narrowed to single precision before storing, so 0.1 reads back as about 0.100000001.
void CoreArchive::setFloat(double value, const QString &key) { store(key, static_cast<double>(static_cast<float>(value))); }
double CoreArchive::floatForKey(const QString &key) { return UserDefaults::standard().value(key).toDouble(); }

bool CoreArchive::archiveRootObject(const QVariant &object, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the previous archive intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // Must match the version set in unarchiveObjectWithFile(), since the QVariant encoding depends
    // on it.
    out.setVersion(QDataStream::Qt_6_4);
    out << kArchiveMagic << object;
    return out.status() == QDataStream::Ok && file.commit();
}

bool CoreArchive::removeRootObjectWithFile(const QString &path)
{
    // The file stays on disk, overwritten with an invalid QVariant, so a later read looks the same
    // as for a missing file.
    return archiveRootObject(QVariant(), path);
}

QVariant CoreArchive::unarchiveObjectWithFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QVariant object;
    in >> magic;
    // A file too short to hold the number leaves it 0 and is turned away here too.
    if (magic != kArchiveMagic)
        return {};
    in >> object;
    if (in.status() != QDataStream::Ok)
        return {};
    return object;
}
