/*
 * Keeps the status, headers and upload steps of an HTTP request, and builds the file parts of a
 * multipart form. Header lookups read the copy made by takeReplyDetails, so they reflect a reply
 * only after that call.
 */
#include "core/net/HttpTypes.h"

#include <QDateTime>
#include <QNetworkReply>

HttpOperation::HttpOperation(QString url, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
{
}

QByteArray HttpOperation::responseHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void HttpOperation::takeReplyDetails(QNetworkReply *reply)
{
    // Gives 0 when the reply carries no status, as after a failed connection.
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_headers = reply->rawHeaderPairs();
}

void HttpOperation::reportUploadProgress(qint64 sent, qint64 total)
{
    if (!m_progress || sent <= 0)
        return;
    // The callback gets the increase as well as the running total: after a report of 100, one of
    // 250 gives a step of 150.
    const qint64 step = sent - m_lastSent;
    m_lastSent = sent;
    m_progress(step, sent, total);
}

void MultipartFormData::appendPartWithFileData(const QByteArray &data, const QString &name,
                                               const QString &fileName, const QString &mimeType)
{
    m_parts.append({name, fileName, mimeType, data});
}

void MultipartFormData::appendPicture(const QByteArray &png)
{
    appendPartWithFileData(png, QString::fromLatin1(kFilePartName), timeFileStem() + QStringLiteral(".png"),
                           QStringLiteral("image/png"));
}

void MultipartFormData::appendAttachment(const QByteArray &data, int index, bool isVideo)
{
    // The stem is only as fine as a millisecond, so the index keeps apart attachments added within
    // the same one.
    const QString name = timeFileStem() + QString::number(index) + (isVideo ? QStringLiteral(".mov") : QStringLiteral(".png"));
    appendPartWithFileData(data, QString::fromLatin1(kFilePartName), name,
                           isVideo ? QStringLiteral("video/mov") : QStringLiteral("image/png"));
}

QString MultipartFormData::timeFileStem()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}
