/*
 * Turns a photo into JPEG data, uploads it as a multipart form and reports the stages through
 * optional callbacks. An answered upload runs through the reply code and the "data" check before a
 * recognised card is handed on, while one that did not complete reaches only the failed handler.
 * Each handler is tested before it is called, so a caller may leave out those it does not need.
 */
#include "imcontacts/CardPhotoUpload.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"

CardPhotoUpload::CardPhotoUpload(Handlers handlers)
    : m_handlers(std::move(handlers))
{
}

QByteArray CardPhotoUpload::jpegData(const QImage &photo)
{
    QByteArray data;
    // A null photo gives empty data, and the upload then leaves out the file part.
    if (photo.isNull())
        return data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 50);
    return data;
}

void CardPhotoUpload::netRequestAddContactsCard(const QByteArray &jpeg)
{
    // The callbacks capture this copy and not the object, so the uploader may be destroyed before
    // the reply arrives.
    const Handlers handlers = m_handlers;
    if (handlers.progress)
        handlers.progress(0.1);
    auto formData = [jpeg](MultipartFormData &form) {
        if (!jpeg.isEmpty())
            form.appendPartWithFileData(jpeg, QLatin1String(MultipartFormData::kFilePartName),
                                        MultipartFormData::timeFileStem() + QStringLiteral(".png"),
                                        QStringLiteral("image/png"));
    };
    auto success = [handlers](HttpOperation *, const QJsonObject &reply) {
        // Runs before the reply code is looked at, so the caller hears of a refusal too and can
        // end its waiting display.
        if (handlers.answered)
            handlers.answered();
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            // A refused upload recognised nothing: its "data" opens no form.
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        // A success without "data" ends quietly: answered has run, recognised does not.
        if (!reply.contains(QStringLiteral("data")) || reply.value(QStringLiteral("data")).isNull())
            return;
        qDebug() << "addContactsCard finished";
        const std::optional<ContactsCardDetail> card = UtilBsn::sharedUtilBsn().getContactsCardInfoWithResponseObject(reply);
        if (card && handlers.recognised)
            handlers.recognised(*card);
    };
    auto failure = [handlers](HttpOperation *, const HttpError &error) {
        qDebug() << "addContactsCard failed" << error.message;
        if (handlers.failed)
            handlers.failed();
    };
    HttpOperation *operation = HttpUtil::sharedManager().addContactsCard({{QStringLiteral("p.int1"), QStringLiteral("3")}},
                                                                         formData, success, failure);
    // Without an operation there is nothing to attach the progress handler to.
    if (!operation)
        return;
    operation->setUploadProgressHandler([handlers](qint64, qint64 written, qint64 expected) {
        // The total can be unknown, and this also keeps the division valid. With 50000 of 200000
        // bytes written the fraction is 0.25.
        if (expected <= 0 || !handlers.progress)
            return;
        handlers.progress(double(written) / double(expected));
    });
}
