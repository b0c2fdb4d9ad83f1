// A request of the back-end client or of the picture loader still under way when the
// application object goes must not leave Qt's connection thread running into the program's
// exit: there it goes on (a dropped connection is tried again) while Qt's own statics are
// already gone, and the program crashes or hangs after its last line.
//
// The program starts one request of each, and one of a manager of its own such as a chat
// client's, against a server that accepts and never answers. It deletes its own manager while
// the application runs (which must take it off the managers closed at the end), then ends the
// application, and exits 0 only when each time the threads
// went (and, under the leak checker, when nothing of the requests and connections was left
// behind either). Its own program because the application object of a test program lives to
// its end.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/net/HttpUtil.h"
#include "platform/ClosingNetworkManager.h"
#include "platform/SecureStore.h"
#include "platform/widgets/ImageLoader.h"

namespace {

// Qt names the thread "QNetworkAccessManager thread"; the system keeps 15 characters.
int connectionThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            ++count;
    }
    return count;
}

// Whether the number of connection threads comes down to count. A thread that finished may
// take a moment to leave the list.
bool threadsComeDownTo(int count)
{
    const QDeadlineTimer deadline(10000);
    while (connectionThreads() > count && !deadline.hasExpired())
        QThread::msleep(10);
    return connectionThreads() == count;
}

// A listening socket on a free loopback port, or nothing.
std::optional<std::pair<int, quint16>> listenOnLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    return std::pair{fd, ntohs(address.sin_port)};
}

} // namespace

int main(int argc, char **argv)
{
    const auto server = listenOnLoopback();
    if (!server) {
        std::fprintf(stderr, "no loopback port to listen on\n");
        return 2;
    }
    const auto [listener, port] = *server;
    QList<int> accepted;
    {
        QApplication app(argc, argv);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        HttpUtil::sharedManager().netRequestPostWithUrl(base + QStringLiteral("app/getExhibition"), HttpParams{},
                                                     HttpSuccess{}, HttpFailure{});
        ImageLoader::shared().load(QUrl(base + QStringLiteral("pic/a.png")), ImageLoader::NoOptions, {}, {});
        auto *own = new ClosingNetworkManager;
        own->get(QNetworkRequest(QUrl(base + QStringLiteral("upload/a.jpg"))));

        // The requests reach the server: each holds its connection (and its thread) open.
        const QDeadlineTimer deadline(60000);
        while (accepted.size() < 3 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 10) > 0)
                accepted << ::accept(listener, nullptr, nullptr);
        }
        if (accepted.size() < 3 || connectionThreads() != 3) {
            std::fprintf(stderr, "the requests never reached the server (%lld connections, %d threads)\n",
                         qlonglong(accepted.size()), connectionThreads());
            return 2;
        }
        std::fprintf(stderr, "under way: %d connection threads\n", connectionThreads());
        delete own;
        if (!threadsComeDownTo(2)) {
            std::fprintf(stderr, "a deleted manager left its thread: %d connection threads\n", connectionThreads());
            return 1;
        }
    }

    const bool none = threadsComeDownTo(0);
    const int left = connectionThreads();
    for (int fd : accepted)
        ::close(fd);
    ::close(listener);
    std::fprintf(stderr, "left after the application: %d connection threads\n", left);
    return none ? 0 : 1;
}
