/*
 * Runs an httplib server on a thread of its own and keeps a copy of each POST, GET and PUT request
 * for the test to inspect. One handler serves every path: it records the request, picks the reply
 * for that path or else the default one, waits if asked to, and answers. The test thread and the
 * server's threads meet only in the recorded requests and the replies, which the mutex guards.
 */
#include "support/CapturingServer.h"

#include <QHash>
#include <QTcpServer>

#include <httplib.h>

#include <chrono>
#include <thread>

struct CapturingServer::Impl
{
    httplib::Server server;
    std::thread thread;
    int port = -1;
    mutable std::mutex mutex;
    Reply reply;
    QHash<QString, Reply> perPath;
    QList<Request> requests;
};

CapturingServer::CapturingServer()
    : d(std::make_unique<Impl>())
{
    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        for (const auto &[name, value] : req.headers)
            r.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        r.body = QByteArray::fromStdString(req.body);
        // Covers the query string as well as a URL-encoded body. The form is a multimap, so a
        // repeated field keeps all its values.
        for (const auto &[name, value] : req.params)
            r.form.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto &[name, file] : req.files) {
            // A multipart part without a file name is an ordinary form field; one with a name is
            // an upload.
            if (file.filename.empty())
                r.form.insert(QString::fromStdString(name), QString::fromStdString(file.content));
            else
                r.files.append({QString::fromStdString(file.name), QString::fromStdString(file.filename),
                                QString::fromStdString(file.content_type), QByteArray::fromStdString(file.content)});
        }
        Reply reply;
        {
            // The reply is copied under the lock and the delay runs outside it, so a slow answer
            // blocks neither the test nor other requests. A request counts as soon as it is
            // recorded, even if its client gives up during the delay.
            std::lock_guard lock(d->mutex);
            d->requests.append(r);
            reply = d->perPath.value(r.path, d->reply);
        }
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    // One request per connection, so stopping never waits for an idle keep-alive.
    d->server.set_keep_alive_max_count(1);
    // A connection the client opened but never used holds stop() for this long.
    d->server.set_keep_alive_timeout(1);
    d->server.Post(R"(/.*)", handler);
    d->server.Get(R"(/.*)", handler);
    d->server.Put(R"(/.*)", handler);
    // Binding here, before the thread starts, makes baseUrl() valid as soon as the constructor
    // returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
}

CapturingServer::~CapturingServer()
{
    // stop() is meant for a running server, so a test that ends at once first waits for the loop
    // to start, for about 200 x 5 ms = 1 s at least before giving up.
    for (int i = 0; i < 200 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    d->server.stop();
    d->thread.join();
}

QString CapturingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(d->port);
}

void CapturingServer::setReply(const Reply &reply)
{
    std::lock_guard lock(d->mutex);
    d->reply = reply;
}

void CapturingServer::setReplyForPath(const QString &path, const Reply &reply)
{
    std::lock_guard lock(d->mutex);
    d->perPath.insert(path, reply);
}

QList<CapturingServer::Request> CapturingServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

int CapturingServer::count(const QString &path) const
{
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const auto &r : d->requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void CapturingServer::clear()
{
    std::lock_guard lock(d->mutex);
    // The replies stay as they were set.
    d->requests.clear();
}

int unusedLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. Nothing reserves it after close(), so use it
    // soon.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
