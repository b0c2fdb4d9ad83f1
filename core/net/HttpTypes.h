#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QNetworkReply;

// The flat form fields of one request ("p.id", "p.q.no" ...). Values are texts or numbers.
using HttpParams = QVariantMap;

// Why a request failed before its reply could be used.
struct HttpError
{
    enum class Kind { Connection, Timeout, HttpStatus, ContentType, MalformedReply };
    Kind kind = Kind::Connection;
    int httpStatus = 0;
    QString message;
};

// One request in flight or finished: what the handlers receive. It lives until its
// handlers have run, then deletes itself.
class HttpOperation : public QObject
{
    Q_OBJECT
public:
    using ProgressHandler = std::function<void(qint64 bytesWritten, qint64 totalBytesWritten, qint64 totalBytesExpected)>;

    explicit HttpOperation(QString url, QObject *parent = nullptr);

    QString url() const { return m_url; }
    int httpStatus() const { return m_status; }
    // A header of the reply, such as "Set-Cookie"; empty when absent.
    QByteArray responseHeader(const QByteArray &name) const;
    void setUploadProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }

    // Used by HttpUtil while the request runs.
    void takeReplyDetails(QNetworkReply *reply);
    void reportUploadProgress(qint64 sent, qint64 total);

private:
    QString m_url;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    ProgressHandler m_progress;
    qint64 m_lastSent = 0;
};

using HttpSuccess = std::function<void(HttpOperation *operation, const QJsonObject &reply)>;
using HttpFailure = std::function<void(HttpOperation *operation, const HttpError &error)>;

// A success handler that takes the reply body instead of its parsed tree, so that a long list
// is read straight into records. Once the transport checks passed, the layer hands `read` the
// body: it reads it in one go (keeping what it made of "data") and gives the reply's envelope
// (every member but "data": "code", "desc", "ts"), or none when the body is no reply, which
// fails the request as malformed exactly as on the tree path. Then the layer checks the
// envelope as it checks a parsed reply and runs `success` with it. HttpRecords.h makes one
// from a reply converter.
struct HttpBodySuccess
{
    std::function<std::optional<QJsonObject>(const QByteArray &body)> read;
    std::function<void(HttpOperation *operation, const QJsonObject &envelope)> success;
};

// The body builder that an upload's form block appends its file parts to.
class MultipartFormData
{
public:
    struct Part
    {
        QString name;
        QString fileName;
        QString mimeType;
        QByteArray data;
    };

    // Every file part of every upload is named "p.file1.file".
    static constexpr const char *kFilePartName = "p.file1.file";

    void appendPartWithFileData(const QByteArray &data, const QString &name, const QString &fileName,
                                const QString &mimeType);
    // A single picture: "<time>.png", "image/png".
    void appendPicture(const QByteArray &png);
    // A forum attachment at its index in the upload: "<time><index>.png" or "<time><index>.mov".
    void appendAttachment(const QByteArray &data, int index, bool isVideo);

    // The local time of this moment as "yyyyMMddHHmmssSSS".
    static QString timeFileStem();

    const QList<Part> &parts() const { return m_parts; }

private:
    QList<Part> m_parts;
};

using FormDataBlock = std::function<void(MultipartFormData &formData)>;
