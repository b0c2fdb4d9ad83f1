#include "platform/widgets/ImageLoader.h"

#include <QCache>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include "platform/PictureLimits.h"

struct ImageLoader::Private
{
    QNetworkAccessManager network;
    QNetworkDiskCache *disk = nullptr;
    QCache<QUrl, QImage> memory{64 * 1024 * 1024};
    QSet<QUrl> failed;
    QHash<int, QPointer<QNetworkReply>> replies;
    int nextId = 1;
};

ImageLoader &ImageLoader::shared()
{
    static ImageLoader loader;
    return loader;
}

ImageLoader::ImageLoader()
    : d(std::make_unique<Private>())
{
    setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
}

ImageLoader::~ImageLoader()
{
    for (const auto &reply : d->replies)
        if (reply)
            reply->abort();
}

void ImageLoader::setCacheDirectory(const QString &folder)
{
    auto *disk = new QNetworkDiskCache(&d->network);
    disk->setCacheDirectory(folder);
    d->network.setCache(disk); // takes ownership and drops the old one
    d->disk = disk;
}

void ImageLoader::clearMemory()
{
    d->memory.clear();
}

QImage ImageLoader::cachedImage(const QUrl &url) const
{
    if (const QImage *image = d->memory.object(url))
        return *image;
    return {};
}

QNetworkAccessManager *ImageLoader::network() const
{
    return &d->network;
}

int ImageLoader::load(const QUrl &url, int options, Progress progress, Completion completion)
{
    if (!url.isValid() || url.isEmpty()) {
        if (completion)
            completion({}, QStringLiteral("invalid address"), url);
        return 0;
    }
    if (const QImage *image = d->memory.object(url)) {
        if (completion)
            completion(*image, {}, url);
        return 0;
    }
    if (d->failed.contains(url) && !(options & RetryFailed)) {
        if (completion)
            completion({}, QStringLiteral("failed before"), url);
        return 0;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (options & LowPriority)
        request.setPriority(QNetworkRequest::LowPriority);
    QNetworkReply *reply = d->network.get(request);
    const int id = d->nextId++;
    d->replies.insert(id, reply);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, progress](qint64 r, qint64 t) {
        if (r > PictureLimits::kMaxDownloadBytes || t > PictureLimits::kMaxDownloadBytes) {
            reply->setProperty("exhTooLarge", true);
            reply->abort();
            return;
        }
        if (progress)
            progress(r, t);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, id, url, completion] {
        reply->deleteLater();
        if (!d->replies.remove(id))
            return; // cancelled
        QImage image;
        QString error;
        if (reply->property("exhTooLarge").toBool()) {
            error = QStringLiteral("picture longer than %1 bytes").arg(PictureLimits::kMaxDownloadBytes);
        } else if (reply->error() != QNetworkReply::NoError) {
            error = reply->errorString();
        } else {
            image = PictureLimits::decode(reply->readAll());
            if (image.isNull())
                error = QStringLiteral("not a picture, or past the picture limits");
        }
        if (image.isNull()) {
            d->failed.insert(url);
        } else {
            d->failed.remove(url);
            d->memory.insert(url, new QImage(image), int(qMin<qsizetype>(image.sizeInBytes(), INT_MAX)));
        }
        if (completion)
            completion(image, error, url);
    });
    return id;
}

void ImageLoader::cancel(int requestId)
{
    QPointer<QNetworkReply> reply = d->replies.take(requestId);
    if (reply)
        reply->abort();
}
