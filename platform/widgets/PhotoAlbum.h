#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Where saved photos go: the user's Pictures folder on a desktop.
class PhotoAlbum
{
public:
    virtual ~PhotoAlbum() = default;
    // Reports the end through exactly one of the two callbacks (missing ones are skipped).
    virtual void save(const QImage &image, std::function<void()> done, std::function<void(const QString &error)> failed) = 0;
};

class FolderPhotoAlbum : public PhotoAlbum
{
public:
    explicit FolderPhotoAlbum(QString folder = {});
    void save(const QImage &image, std::function<void()> done, std::function<void(const QString &error)> failed) override;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
};

// Keeps the images; refuses them when told to.
class RecordingPhotoAlbum : public PhotoAlbum
{
public:
    void save(const QImage &image, std::function<void()> done, std::function<void(const QString &error)> failed) override;
    QList<QImage> saved;
    bool refuse = false;
};

namespace PhotoAlbums {
PhotoAlbum &album();
void install(std::shared_ptr<PhotoAlbum> album);
} // namespace PhotoAlbums
