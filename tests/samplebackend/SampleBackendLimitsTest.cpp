// What the sample back end reads and keeps: bodies past the caps are refused on their
// headers, and only a bounded recent history of requests is kept.
#include "samplebackend/SampleBackend.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Answer
{
    QByteArray statusLine; // empty when nothing came back in time
    QByteArray body;
};

// Sends the head and as much of a body as given over a real connection, and reads the answer
// (or what came before the back end closed the connection).
Answer exchange(int port, const QByteArray &head, const QByteArray &bodyPart, int deadlineMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    Answer answer;
    if (!socket.waitForConnected(deadlineMs))
        return answer;
    socket.write(head + "\r\n" + bodyPart);
    QByteArray raw;
    QDeadlineTimer deadline(deadlineMs);
    while (!deadline.hasExpired()) {
        socket.waitForReadyRead(50);
        raw += socket.readAll();
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray headers = raw.left(end).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            // Without a length the body runs until the back end closes the connection.
            if (at >= 0) {
                const qsizetype length = headers.mid(at + 15, headers.indexOf('\n', at) - at - 15).trimmed().toLongLong();
                if (raw.size() - end - 4 >= length)
                    break;
            }
        }
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end >= 0) {
        answer.statusLine = raw.left(raw.indexOf("\r\n"));
        answer.body = raw.mid(end + 4);
    }
    return answer;
}

struct Streamed
{
    QByteArray statusLine; // empty when nothing came back
    qint64 sent = 0;       // what left the client before the answer or the end
};

// Sends the head, then the filler over and over (none: holds the connection open), until an
// answer comes or the back end closes the connection; after `cap` bytes, or with no filler,
// waits `quietMs` more for the answer.
Streamed streamUntilAnswered(int port, const QByteArray &head, const QByteArray &filler, qint64 cap, int quietMs = 3000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    Streamed out;
    if (!socket.waitForConnected(5000))
        return out;
    socket.write(head);
    qint64 queued = 0;
    QByteArray raw;
    QDeadlineTimer quiet(QDeadlineTimer::Forever);
    while (socket.state() == QAbstractSocket::ConnectedState && !raw.contains("\r\n")) {
        const bool sending = !filler.isEmpty() && queued < cap;
        if (!sending && quiet.isForever())
            quiet.setRemainingTime(quietMs);
        if (quiet.hasExpired())
            break;
        if (sending && socket.bytesToWrite() < 4 * filler.size()) {
            socket.write(filler);
            queued += filler.size();
        }
        socket.waitForBytesWritten(10);
        socket.waitForReadyRead(10);
        raw += socket.readAll();
    }
    raw += socket.readAll();
    out.sent = head.size() + queued - socket.bytesToWrite();
    out.statusLine = raw.left(raw.indexOf("\r\n"));
    return out;
}

QByteArray postHead(const QByteArray &path, const QByteArray &contentType, const QByteArray &extraHeaders)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType + "\r\n" + extraHeaders;
}

QByteArray length(qint64 bytes)
{
    return "Content-Length: " + QByteArray::number(bytes) + "\r\n";
}

} // namespace

// A 300 MB form to the application action (read whole before its login check, once) and the
// other shapes of bodies the back end will not read: each is answered at once, on its
// headers, while the client has sent only a sliver of the body, and no action sees it.
TEST(SampleBackendLimits, BodiesPastTheCapsAreRefusedOnTheirHeaders)
{
    SampleBackend backend;
    const int port = backend.start();
    ASSERT_GT(port, 0);
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray upload = "multipart/form-data; boundary=xyz";
    // A sliver small enough to arrive with the head: a back end that answers and closes with
    // bytes still unread resets the connection, and the answer could be lost under way.
    const QByteArray sliver(512, 'a');
    struct Case
    {
        const char *what;
        QByteArray path;
        QByteArray head;
        QByteArray statusLine;
    };
    const Case cases[] = {
        {"300 MB form", "/app/applyVisitor", postHead("/app/applyVisitor", form, length(300'000'000)),
         "HTTP/1.1 413 Payload Too Large"},
        {"form one byte past the cap", "/app/searchExhibition",
         postHead("/app/searchExhibition", form, length(SampleBackend::kMaxFormBodyBytes + 1)),
         "HTTP/1.1 413 Payload Too Large"},
        {"upload one byte past its cap", "/app/updateAvatar",
         postHead("/app/updateAvatar", upload, length(SampleBackend::kMaxUploadBodyBytes + 1)),
         "HTTP/1.1 413 Payload Too Large"},
        {"300 MB form waiting for 100-continue", "/app/applyVisitor",
         postHead("/app/applyVisitor", form, length(300'000'000) + "Expect: 100-continue\r\n"),
         "HTTP/1.1 413 Payload Too Large"},
        {"body of no stated length", "/app/applyExhibitor",
         postHead("/app/applyExhibitor", form, "Transfer-Encoding: chunked\r\n"), "HTTP/1.1 411 Length Required"},
        {"compressed body", "/app/applyVisitor",
         postHead("/app/applyVisitor", form, length(sliver.size()) + "Content-Encoding: gzip\r\n"),
         "HTTP/1.1 415 Unsupported Media Type"},
        {"length that is no number", "/app/applyVisitor", postHead("/app/applyVisitor", form, "Content-Length: lots\r\n"),
         "HTTP/1.1 400 Bad Request"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Answered at once: well before the back end would give up waiting for the rest.
        // A client that asks to continue sends nothing of the body before it is told to.
        const QByteArray bodyPart = c.head.contains("100-continue") ? QByteArray()
                                    : c.head.contains("chunked")     ? "200\r\n" + sliver
                                                                     : sliver;
        const Answer answer = exchange(port, c.head, bodyPart, 3000);
        EXPECT_EQ(answer.statusLine.toStdString(), c.statusLine.toStdString());
        EXPECT_FALSE(answer.body.isEmpty()); // says why
        EXPECT_EQ(backend.requestCount(QString::fromLatin1(c.path)), 0);
    }

    // A form below the cap is read whole and reaches its action (which wants a login).
    const QByteArray big = "p.json=" + QByteArray(3 * 1024 * 1024, 'x');
    const Answer answer = exchange(port, postHead("/app/applyVisitor", form, length(big.size())), big);
    EXPECT_EQ(answer.statusLine.toStdString(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(answer.body.contains("100000")) << answer.body.left(200).constData();
    const auto seen = backend.requests(QStringLiteral("/app/applyVisitor"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().fields.value(QStringLiteral("p.json")).size(), 3 * 1024 * 1024);
}

// A request whose body has no length is answered 411 on its headers, whether the client then
// waits or goes on sending; the back end reads none of the body.
TEST(SampleBackendLimits, BodiesWithoutALengthAreRefusedBeforeAnyIsRead)
{
    SampleBackend backend;
    const int port = backend.start();
    ASSERT_GT(port, 0);
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray body = "p.json=" + QByteArray(64 * 1024, 'b');
    const qint64 cap = 16 * 1024 * 1024;
    struct Case
    {
        const char *what;
        QByteArray method;
        QByteArray filler;
    };
    const Case cases[] = {
        {"POST, then the client waits", "POST", {}},
        {"POST, the client sending on and on", "POST", body},
        {"PUT, the client sending on and on", "PUT", body},
        {"DELETE, then the client waits", "DELETE", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray head = c.method + " /app/applyVisitor HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form + "\r\n\r\n";
        const Streamed answer = streamUntilAnswered(port, head, c.filler, cap);
        EXPECT_EQ(answer.statusLine.toStdString(), "HTTP/1.1 411 Length Required");
        EXPECT_LT(answer.sent, cap);
    }
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/applyVisitor")), 0);
    // A GET has no body to wait for.
    EXPECT_EQ(exchange(port, "GET /pic/logo/1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n", {}).statusLine.toStdString(), "HTTP/1.1 200 OK");
}

// An endless request line or head is cut at its bound (8 KB for the line, 64 KB for the head)
// with 414 or 431 while the client is still sending.
TEST(SampleBackendLimits, EndlessRequestLinesAndHeadersAreCutAtTheirBound)
{
    SampleBackend backend;
    const int port = backend.start();
    ASSERT_GT(port, 0);
    const qint64 cap = 16 * 1024 * 1024;
    QByteArray headers;
    while (headers.size() < 64 * 1024)
        headers += "X-Pad: 0123456789abcdef\r\n";
    struct Case
    {
        const char *what;
        QByteArray head;
        QByteArray filler;
        QByteArray statusLine;
    };
    const Case cases[] = {
        {"request line", "GET /", QByteArray(64 * 1024, 'a'), "HTTP/1.1 414 URI Too Long"},
        {"header line", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ", QByteArray(64 * 1024, 'a'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"headers without end", "POST /app/applyVisitor HTTP/1.1\r\nHost: 127.0.0.1\r\n", headers,
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Streamed answer = streamUntilAnswered(port, c.head, c.filler, cap);
        EXPECT_EQ(answer.statusLine.toStdString(), c.statusLine.toStdString());
        EXPECT_LT(answer.sent, cap);
    }
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/applyVisitor")), 0);
    // A head just within the bounds is served.
    const QByteArray within = "GET /pic/logo/" + QByteArray(7000, '1') + ".png HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              + headers.left(50 * 1024);
    const QByteArray status = exchange(port, within, {}).statusLine;
    EXPECT_TRUE(status == "HTTP/1.1 200 OK" || status == "HTTP/1.1 404 Not Found") << status.constData();
}

// The history keeps the newest requests: at most kKeptRequests, and within kKeptRequestBytes
// of fields, however long the back end runs.
TEST(SampleBackendLimits, HistoryKeepsOnlyTheRecentRequests)
{
    SampleBackend backend;
    auto post = [&](const QByteArray &path, const QByteArray &body) {
        return backend.serveRaw("POST " + path + " HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                + length(body.size()) + "\r\n" + body);
    };
    const int extra = 50;
    for (int i = 0; i < SampleBackend::kKeptRequests + extra; ++i)
        post("/app/getExhibition", "p.id=" + QByteArray::number(i));
    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), SampleBackend::kKeptRequests);
    EXPECT_EQ(seen.first().fields.value(QStringLiteral("p.id")), QString::number(extra));
    EXPECT_EQ(seen.last().fields.value(QStringLiteral("p.id")), QString::number(SampleBackend::kKeptRequests + extra - 1));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getExhibition")), SampleBackend::kKeptRequests);

    // Large forms: only as many as fit in the byte bound stay, the newest last.
    backend.clearRequests();
    const QByteArray filler(3 * 1024 * 1024, 'y');
    for (int i = 0; i < 6; ++i)
        post("/app/applyVisitor", "p.no=" + QByteArray::number(i) + "&p.json=" + filler);
    const auto large = backend.requests();
    qint64 bytes = 0;
    for (const auto &s : large)
        bytes += 2 * s.fields.value(QStringLiteral("p.json")).size();
    EXPECT_LE(bytes, SampleBackend::kKeptRequestBytes);
    ASSERT_GE(large.size(), 1);
    EXPECT_LT(large.size(), 6);
    EXPECT_EQ(large.last().fields.value(QStringLiteral("p.no")), QStringLiteral("5"));
    backend.clearRequests();
    EXPECT_TRUE(backend.requests().isEmpty());
}

// A client on a loaded machine may connect and write its request well over a second later;
// the back end still answers it (a POST whose connection is closed under it fails, and is not
// sent again). An idle connection does not hold a stop.
TEST(SampleBackendLimits, ASlowClientsRequestIsAnsweredAndAnIdleOneDoesNotHoldTheStop)
{
    auto backend = std::make_unique<SampleBackend>();
    const int port = backend->start();
    ASSERT_GT(port, 0);
    QTcpSocket slow;
    slow.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(slow.waitForConnected(5000));
    // Nothing happens while the client stalls: the back end keeps the unused connection open
    // well past the second it used to give (a check that nothing happens in that time).
    EXPECT_FALSE(QTest::qWaitFor([&] { return slow.state() != QAbstractSocket::ConnectedState || slow.bytesAvailable() > 0; },
                                 2500))
        << "the back end closed or answered a connection that had sent nothing";
    const QByteArray body = "p.id=1";
    slow.write("POST /app/getExhibition HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n" + length(body.size()) + "\r\n" + body);
    QByteArray raw;
    QDeadlineTimer deadline(10000);
    while (!raw.contains("\r\n\r\n") && !deadline.hasExpired() && slow.state() == QAbstractSocket::ConnectedState) {
        slow.waitForReadyRead(50);
        raw += slow.readAll();
    }
    EXPECT_TRUE(raw.startsWith("HTTP/1.1 200 OK")) << raw.left(80).constData();

    QTcpSocket idle;
    idle.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(idle.waitForConnected(5000));
    QElapsedTimer stopping;
    stopping.start();
    backend.reset();
    EXPECT_LT(stopping.elapsed(), 5000) << "an idle connection held the stop";
}

// A head not finished within the head time is answered 408 and goes no further, whether the
// client stalls in it or trickles it a byte at a time; a head that arrives in parts within the
// time is served. The head time is set short here: the answer is awaited, not the ten seconds.
TEST(SampleBackendLimits, HeadsNotFinishedInTimeAre408)
{
    SampleBackend backend;
    const int headTimeMs = 400;
    backend.setHeadTimeMs(headTimeMs);
    const int port = backend.start();
    ASSERT_GT(port, 0);
    const QByteArray body = "p.id=1";
    const QByteArray request = "POST /app/getExhibition HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               + length(body.size()) + "\r\n" + body;
    struct Case
    {
        const char *what;
        QByteArray first;   // sent at once
        QByteArray trickle; // then one byte every 50 ms
        int pauseMs;        // then a pause before the rest of the request (-1: never sent)
        QByteArray statusLine;
    };
    const qsizetype headerStart = request.indexOf("\r\n") + 2;
    const Case cases[] = {
        {"stalls in the request line", request.left(10), {}, -1, "HTTP/1.1 408 Request Timeout"},
        {"stalls before the blank line", request.left(request.indexOf("\r\n\r\n") + 2), {}, -1,
         "HTTP/1.1 408 Request Timeout"},
        {"trickles a header without end", request.left(headerStart), QByteArray(200, 'x'), -1,
         "HTTP/1.1 408 Request Timeout"},
        {"sends in two parts within the time", request.left(headerStart), {}, headTimeMs / 4, "HTTP/1.1 200 OK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(socket.waitForConnected(5000));
        QElapsedTimer sinceConnected;
        sinceConnected.start();
        socket.write(c.first);
        QByteArray raw;
        qsizetype trickled = 0;
        bool restSent = false;
        QDeadlineTimer deadline(headTimeMs + 8000);
        QElapsedTimer sinceByte;
        sinceByte.start();
        while (!raw.contains("\r\n") && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
            if (trickled < c.trickle.size() && sinceByte.elapsed() >= 50) {
                socket.write(c.trickle.mid(trickled++, 1));
                sinceByte.restart();
            }
            if (c.pauseMs >= 0 && !restSent && sinceConnected.elapsed() >= c.pauseMs) {
                socket.write(request.mid(c.first.size()));
                restSent = true;
            }
            socket.waitForBytesWritten(5);
            socket.waitForReadyRead(10);
            raw += socket.readAll();
        }
        raw += socket.readAll();
        EXPECT_EQ(raw.left(raw.indexOf("\r\n")).toStdString(), c.statusLine.toStdString());
        if (c.pauseMs < 0) {
            EXPECT_GE(sinceConnected.elapsed(), headTimeMs) << "refused before the head time was up";
            EXPECT_TRUE(raw.endsWith("Request Timeout\n")) << "says why";
        }
    }
    // Only the head sent in time reached its action.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getExhibition")), 1);
}
