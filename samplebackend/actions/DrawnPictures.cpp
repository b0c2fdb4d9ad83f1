/*
 * Looks a path up in a process-wide cache, and draws and encodes the picture only when it is
 * missing.
 */
#include "samplebackend/actions/DrawnPictures.h"

#include <QHash>
#include <QMutex>

#include "core/util/ImageExtend.h"

QByteArray DrawnPictures::cachedPng(const QString &path, const std::function<QImage()> &draw)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    // The lock is held while drawing too, so draw must not call cachedPng: the mutex is not
    // recursive.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(path); it != cache.constEnd())
        return *it;
    const QByteArray bytes = UIImageExt::encoded(draw(), "PNG");
    cache.insert(path, bytes);
    return bytes;
}
