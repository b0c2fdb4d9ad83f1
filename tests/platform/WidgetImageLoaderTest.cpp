// Pictures from addresses: placeholder, disk cache, failures and late replies.
#include <QBuffer>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/TestUtil.h"
#include "platform/widgets/ImageView.h"

namespace {

// Drives the shared image loader and ImageView against a small HTTP server on loopback, and checks
// what is shown, what is reported and how often the server was asked. The server lives on the
// test's own thread, so it answers only while events are processed, which the tests leave to
// waitUntil; a check placed before any wait therefore tests what happens at once. The loader
// outlives each test, so the fixture gives it a fresh disk cache directory and an empty memory
// cache beforehand. Served pictures are one flat colour, so a single pixel tells which one
// arrived.
QByteArray png(const QColor &colour)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Serves "/red.png", "/blue.png" (cacheable) and 404 for the rest, on loopback; counts hits.
class PictureServer
{
public:
    PictureServer()
    {
        // No port is given, so the system picks a free one and url() has to read it back from the
        // server.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    // The second word of the request line is the path: "GET /red.png HTTP/1.1"
                    // gives "/red.png". A request without one is counted under the empty key and
                    // gets the 404.
                    const QByteArray path = request.split(' ').value(1);
                    ++hits[path];
                    QByteArray body, status = "200 OK";
                    if (path == "/red.png")
                        body = png(Qt::red);
                    else if (path == "/blue.png")
                        body = png(Qt::blue);
                    else if (path == "/junk.png")
                        body = "not a picture at all";
                    else
                        status = "404 Not Found";
                    // The max-age makes a reply storable and fresh for an hour, which is what lets
                    // a later load be answered from disk without a second hit. Content-Length is
                    // taken from the body, so it is 0 for a 404.
                    s->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the reply is not cut
                    // short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // The path goes in last, so a percent sign in it is not taken for a place marker.
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    QHash<QByteArray, int> hits;

private:
    // Declared after hits, so it is destroyed first and its handlers never outlive the counter
    // they write to.
    QTcpServer m_server;
};

class WidgetImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ImageLoader::shared().setCacheDirectory(cacheDir.path());
        ImageLoader::shared().clearMemory();
    }
    QTemporaryDir cacheDir;
    PictureServer server;
};

TEST_F(WidgetImageLoaderTest, ShowsThePlaceholderThenThePictureAndCachesItOnDisk)
{
    ImageView view;
    QImage placeholder(4, 4, QImage::Format_ARGB32);
    placeholder.fill(Qt::gray);
    // Success reports an empty error, so a non-empty start value is needed to tell it from a
    // callback that has not run.
    QString error = QStringLiteral("pending");
    view.setImageWithUrl(server.url("/red.png"), placeholder, ImageLoader::NoOptions, {},
                         [&](const QImage &, const QString &e, const QUrl &) { error = e; });
    // No events have run yet, so the placeholder must have been set inside the call itself.
    EXPECT_EQ(view.image(), placeholder);
    ASSERT_TRUE(waitUntil([&] { return error != QStringLiteral("pending"); }));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));
    // The network manager hands out its cache by base class; the cast gives null for no cache or
    // one of another kind.
    auto *disk = qobject_cast<QNetworkDiskCache *>(ImageLoader::shared().network()->cache());
    ASSERT_TRUE(disk);
    EXPECT_GT(disk->cacheSize(), 0);

    // From the disk cache once the memory cache is gone: the server is not asked again.
    ImageLoader::shared().clearMemory();
    bool done = false;
    ImageLoader::shared().load(QUrl(server.url("/red.png")), ImageLoader::NoOptions, {},
                               [&](const QImage &img, const QString &, const QUrl &) { done = !img.isNull(); });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // One hit for two loads: the second picture came from the disk cache.
    EXPECT_EQ(server.hits.value("/red.png"), 1);
}

TEST_F(WidgetImageLoaderTest, AnAddressWithoutAPathAsksNothingAndKeepsThePlaceholder)
{
    QImage placeholder(4, 4, QImage::Format_ARGB32);
    placeholder.fill(Qt::gray);
    // The back end's base with an empty avatar path, with and without its slash.
    for (const char *path : {"", "/"}) {
        ImageView view;
        view.setImageWithUrl(server.url(QString::fromLatin1(path)), placeholder);
        EXPECT_EQ(view.image(), placeholder) << path;
        EXPECT_TRUE(view.loadingUrl().isEmpty()) << path;
        QString error;
        // The callback must run inside load(), as error is checked next with no wait and goes out
        // of scope with this pass.
        ImageLoader::shared().load(QUrl(server.url(QString::fromLatin1(path))), ImageLoader::NoOptions, {},
                                   [&](const QImage &, const QString &e, const QUrl &) { error = e; });
        EXPECT_FALSE(error.isEmpty()) << path;
    }
    // A picture asked for afterwards arrives; the server never saw its root asked for.
    bool done = false;
    ImageLoader::shared().load(QUrl(server.url("/blue.png")), ImageLoader::NoOptions, {},
                               [&](const QImage &img, const QString &, const QUrl &) { done = !img.isNull(); });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(server.hits.value("/"), 0);
    EXPECT_EQ(server.hits.value(""), 0);
}

TEST_F(WidgetImageLoaderTest, AReusedViewKeepsTheNewestAddress)
{
    ImageView view;
    int replies = 0;
    auto count = [&](const QImage &, const QString &, const QUrl &) { ++replies; };
    view.setImageWithUrl(server.url("/red.png"), QImage(), ImageLoader::NoOptions, {}, count);
    // Asked for before any event is processed, so the red request is still open when blue replaces
    // it.
    view.setImageWithUrl(server.url("/blue.png"), QImage(), ImageLoader::NoOptions, {}, count);
    ASSERT_TRUE(waitUntil([&] { return !view.image().isNull(); }));
    // The result is ignored on purpose: a replaced request need not report. The wait only gives a
    // late red reply time to overwrite blue.
    waitUntil([&] { return replies >= 2; }, 300);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(WidgetImageLoaderTest, AFailedAddressIsRetriedOnlyWhenAsked)
{
    QString error;
    ImageLoader::shared().load(QUrl(server.url("/missing.png")), ImageLoader::NoOptions, {},
                               [&](const QImage &, const QString &e, const QUrl &) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return !error.isEmpty(); }));
    // Without this the next check would pass on the text left by the first load.
    error.clear();
    ImageLoader::shared().load(QUrl(server.url("/missing.png")), ImageLoader::NoOptions, {},
                               [&](const QImage &, const QString &e, const QUrl &) { error = e; });
    EXPECT_FALSE(error.isEmpty()); // at once, without asking the server
    EXPECT_EQ(server.hits.value("/missing.png"), 1);
    error.clear();
    ImageLoader::shared().load(QUrl(server.url("/missing.png")), ImageLoader::RetryFailed, {},
                               [&](const QImage &, const QString &e, const QUrl &) { error = e; });
    ASSERT_TRUE(waitUntil([&] { return !error.isEmpty(); }));
    EXPECT_EQ(server.hits.value("/missing.png"), 2);
}

// Pictures are decoded off the main thread; the completions still come on it, and a request
// cancelled at any point completes never.
TEST_F(WidgetImageLoaderTest, CompletesOnTheMainThreadAndNeverOnceCancelled)
{
    const struct
    {
        const char *path;
        bool picture;
        QString error;
    } cases[] = {
        {"/red.png", true, {}},
        {"/junk.png", false, QStringLiteral("not a picture, or past the picture limits")},
    };
    for (const auto &c : cases) {
        bool done = false;
        ImageLoader::shared().load(QUrl(server.url(c.path)), ImageLoader::NoOptions, {},
                                   [&](const QImage &img, const QString &error, const QUrl &) {
                                       EXPECT_EQ(QThread::currentThread(), qApp->thread()) << c.path;
                                       // The junk body comes with status 200 and an image type, so
                                       // its failure can only come from decoding.
                                       EXPECT_EQ(!img.isNull(), c.picture) << c.path;
                                       EXPECT_EQ(error, c.error) << c.path;
                                       done = true;
                                   });
        ASSERT_TRUE(waitUntil([&] { return done; })) << c.path;
    }

    // Cancelled once the reply is in, while its picture is decoding.
    ImageLoader::shared().clearMemory();
    int completions = 0;
    // Captured by reference and read later from the event loop, by when load() has returned and
    // filled it in.
    int id = 0;
    bool cancelled = false;
    const QMetaObject::Connection in =
        QObject::connect(ImageLoader::shared().network(), &QNetworkAccessManager::finished, qApp, [&] {
            // The zero timer puts the cancel after every handler called directly by this signal,
            // whatever order they were connected in.
            QTimer::singleShot(0, qApp, [&] {
                ImageLoader::shared().cancel(id);
                cancelled = true;
            });
        });
    id = ImageLoader::shared().load(QUrl(server.url("/blue.png")), ImageLoader::NoOptions, {},
                                    [&](const QImage &, const QString &, const QUrl &) { ++completions; });
    ASSERT_TRUE(waitUntil([&] { return cancelled; }));
    // The network manager stays with the shared loader, while this handler refers to locals of the
    // test, so it must be cut before they go.
    QObject::disconnect(in);
    // A fixed watch, since the check is that nothing happens: the decoding, which no test
    // can see end, would have called back by then.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(completions, 0);
}

} // namespace
