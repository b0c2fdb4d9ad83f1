#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// Loads pictures from addresses through a disk cache (QNetworkDiskCache) and a memory
// cache. Completions run on the main thread.
class ImageLoader
{
public:
    enum Option { NoOptions = 0, RetryFailed = 1, LowPriority = 2 };
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    // image is null on failure; error then says why.
    using Completion = std::function<void(const QImage &image, const QString &error, const QUrl &url)>;

    static ImageLoader &shared();
    ImageLoader();
    ~ImageLoader();

    // Whether the address can name a picture: a valid one with a file part. An address
    // made of the back end's base and an empty path names only the server's root.
    static bool namesAPicture(const QUrl &url);
    // Returns a request id (0 when it completed at once from memory, or refused the address).
    int load(const QUrl &url, int options, Progress progress, Completion completion);
    void cancel(int requestId);

    // Cache folder: the app's cache location + "/images" unless set.
    void setCacheDirectory(const QString &folder);
    void clearMemory();
    QImage cachedImage(const QUrl &url) const;
    QNetworkAccessManager *network() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
