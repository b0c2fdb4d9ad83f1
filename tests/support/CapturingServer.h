#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>

#include <memory>
#include <mutex>

// A loopback HTTP server that records every request and answers with a canned reply:
// the test's view of what went over the wire.
class CapturingServer
{
public:
    struct FilePart
    {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray content;
    };
    struct Request
    {
        QString method;
        QString path;
        QMap<QString, QString> headers; // lower-case names
        QByteArray body;
        QMultiMap<QString, QString> form; // decoded by the server's own form parser
        QList<FilePart> files;
        bool hasHeader(const QString &name) const { return headers.contains(name.toLower()); }
        QString header(const QString &name) const { return headers.value(name.toLower()); }
    };
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "text/javascript; charset=utf-8";
        QByteArray body = R"({"code":0,"desc":"","data":null})";
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
    };

    CapturingServer();
    ~CapturingServer();

    // Base address ending in "/".
    QString baseUrl() const;
    void setReply(const Reply &reply);
    // A reply for one path only ("/app/getMyInfo"); others get the default reply.
    void setReplyForPath(const QString &path, const Reply &reply);
    QList<Request> requests() const;
    int count(const QString &path) const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A loopback port on which nothing listens.
int unusedLoopbackPort();
