#include "platform/widgets/ImageLoader.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include "platform/ClosingNetworkManager.h"
#include "platform/PictureLimits.h"

// A request stays in `replies` from its start until its completion runs, through the
// decoding too, so that cancel() drops it at any point.
struct ImageLoader::Private
{
    // A child of the application when one runs: it goes with it, and its connection thread
    // with it, so that no picture request runs on into the program's exit.
    QPointer<QNetworkAccessManager> network;
    QCache<QUrl, QImage> memory{64 * 1024 * 1024};
    QSet<QUrl> failed;
    QHash<int, QPointer<QNetworkReply>> replies;
    // Requests whose data is being decoded: their address and completion.
    QHash<int, std::pair<QUrl, Completion>> decoding;
    int nextId = 1;
    // Decoded pictures come back to the main thread through this object's queue.
    QObject mainThread;
    // Pictures are decoded off the main thread, which keeps painting meanwhile. Declared
    // last: destroyed first, it waits for the decodings still running.
    QThreadPool decoders;

    void decode(int id, const QUrl &url, const QByteArray &data, const Completion &completion);
    void finish(int id, const QUrl &url, const QImage &image, const QString &error, const Completion &completion);
};

namespace {

QList<QThreadPool *> &livePools()
{
    static QList<QThreadPool *> pools;
    return pools;
}

// When the application object goes, no decoding may still run: Qt's image readers and the
// queues that carry the pictures back go with it.
void stopDecoders()
{
    for (QThreadPool *pool : livePools()) {
        pool->clear();
        pool->waitForDone();
    }
}

} // namespace

void ImageLoader::Private::decode(int id, const QUrl &url, const QByteArray &data, const Completion &completion)
{
    decoding.insert(id, {url, completion});
    QObject *back = &mainThread;
    decoders.start([this, back, id, data] {
        const QImage image = PictureLimits::decode(data);
        QMetaObject::invokeMethod(
            back,
            [this, id, image] {
                const auto [url, completion] = decoding.take(id);
                finish(id, url, image, {}, completion);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::Private::finish(int id, const QUrl &url, const QImage &image, const QString &error,
                                  const Completion &completion)
{
    if (!replies.remove(id))
        return; // cancelled
    if (image.isNull()) {
        failed.insert(url);
    } else {
        failed.remove(url);
        memory.insert(url, new QImage(image), int(qMin<qsizetype>(image.sizeInBytes(), INT_MAX)));
    }
    if (completion)
        completion(image, error.isEmpty() && image.isNull() ? QStringLiteral("not a picture, or past the picture limits")
                                                            : error,
                   url);
}

ImageLoader &ImageLoader::shared()
{
    static ImageLoader loader;
    return loader;
}

ImageLoader::ImageLoader()
    : d(std::make_unique<Private>())
{
    d->network = new ClosingNetworkManager(QCoreApplication::instance());
    d->decoders.setMaxThreadCount(2);
    static const bool stopsWithTheApplication = [] {
        qAddPostRoutine(stopDecoders);
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    livePools().append(&d->decoders);
    setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images"));
}

ImageLoader::~ImageLoader()
{
    livePools().removeAll(&d->decoders);
    for (const auto &reply : d->replies)
        if (reply)
            reply->abort();
    delete d->network.data();
}

void ImageLoader::setCacheDirectory(const QString &folder)
{
    if (!d->network)
        return; // the application has gone
    auto *disk = new QNetworkDiskCache(d->network);
    disk->setCacheDirectory(folder);
    d->network->setCache(disk); // takes ownership and drops the old one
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
    return d->network.data();
}

bool ImageLoader::namesAPicture(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    const QString path = url.path();
    return !path.isEmpty() && path != QLatin1String("/");
}

int ImageLoader::load(const QUrl &url, int options, Progress progress, Completion completion)
{
    if (!namesAPicture(url)) {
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
    if (!d->network) {
        if (completion)
            completion({}, QStringLiteral("the application has ended"), url);
        return 0;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (options & LowPriority)
        request.setPriority(QNetworkRequest::LowPriority);
    QNetworkReply *reply = d->network->get(request);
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
        if (!d->replies.contains(id))
            return; // cancelled
        QString error;
        if (reply->property("exhTooLarge").toBool())
            error = QStringLiteral("picture longer than %1 bytes").arg(PictureLimits::kMaxDownloadBytes);
        else if (reply->error() != QNetworkReply::NoError)
            error = reply->errorString();
        if (!error.isEmpty()) {
            d->finish(id, url, {}, error, completion);
            return;
        }
        d->decode(id, url, reply->readAll(), completion);
    });
    return id;
}

void ImageLoader::cancel(int requestId)
{
    QPointer<QNetworkReply> reply = d->replies.take(requestId);
    d->decoding.remove(requestId);
    if (reply)
        reply->abort();
}
