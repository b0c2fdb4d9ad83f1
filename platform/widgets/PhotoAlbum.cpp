/*
 * Saves pictures through one replaceable album, either as PNG files in a folder or into a list in
 * memory. Both kinds report through done or failed before save() returns.
 */
#include "platform/widgets/PhotoAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

FolderPhotoAlbum::FolderPhotoAlbum(QString folder)
    : m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : std::move(folder))
{
}

void FolderPhotoAlbum::save(const QImage &image, std::function<void()> done, std::function<void(const QString &)> failed)
{
    QString error;
    if (image.isNull()) {
        error = QStringLiteral("no picture");
    } else if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("cannot create %1").arg(m_folder);
    } else {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        QString file = QDir(m_folder).filePath(QStringLiteral("IMG_%1.png").arg(stamp));
        // Two pictures within one millisecond share a stamp S: IMG_S.png is followed by
        // IMG_S-1.png, then IMG_S-2.png, so the earlier file is not overwritten.
        for (int n = 1; QFile::exists(file); ++n)
            file = QDir(m_folder).filePath(QStringLiteral("IMG_%1-%2.png").arg(stamp).arg(n));
        if (!image.save(file, "PNG"))
            error = QStringLiteral("cannot write %1").arg(file);
    }
    // An empty error is the sign of success.
    if (error.isEmpty()) {
        if (done)
            done();
    } else if (failed) {
        failed(error);
    }
}

void RecordingPhotoAlbum::save(const QImage &image, std::function<void()> done, std::function<void(const QString &)> failed)
{
    if (refuse || image.isNull()) {
        if (failed)
            failed(QStringLiteral("refused"));
        return;
    }
    saved << image;
    if (done)
        done();
}

namespace {
std::shared_ptr<PhotoAlbum> &slot()
{
    static std::shared_ptr<PhotoAlbum> album = std::make_shared<FolderPhotoAlbum>();
    return album;
}
} // namespace

PhotoAlbum &PhotoAlbums::album()
{
    // The reference holds until install() replaces the album, unless the installer keeps its own
    // share.
    return *slot();
}

void PhotoAlbums::install(std::shared_ptr<PhotoAlbum> album)
{
    // Null brings back the default folder album, so the slot is never left empty and album() can
    // dereference it.
    slot() = album ? std::move(album) : std::make_shared<FolderPhotoAlbum>();
}
