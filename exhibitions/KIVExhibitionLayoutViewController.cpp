/*
 * Fetches the layout records of one exhibition and shows their pictures in the grid inherited from
 * the base class. viewDidLoad builds the grid first and then sends the request, so the exhibition
 * id has to be set before the view loads; otherwise p.id goes out as 0. A successful reply becomes
 * a list of picture addresses, while any other code ends in an alert and no pictures are set.
 */
#include "exhibitions/KIVExhibitionLayoutViewController.h"

#include <QDebug>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/PicturePaths.h"

KIVExhibitionLayoutViewController::KIVExhibitionLayoutViewController(QWidget *parent)
    : PictureGridViewController(parent)
{
}

void KIVExhibitionLayoutViewController::viewDidLoad()
{
    buildGrid(QStringLiteral("展会分布"));
    netRequestGetListExhibitionLayout();
}

void KIVExhibitionLayoutViewController::netRequestGetListExhibitionLayout()
{
    // The reply can arrive after the screen is gone; the guarded pointer is null by then and the
    // reply is dropped.
    QPointer<KIVExhibitionLayoutViewController> self(this);
    HttpUtil::sharedManager().getListExhibitionLayout(
        HttpParams{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleReply(reply);
        });
}

void KIVExhibitionLayoutViewController::handleReply(const QJsonObject &reply)
{
    qDebug() << "getListExhibitionLayout code" << replyCode(reply);
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    QStringList addresses;
    for (const ExhibitionLayout4List &layout : UtilBsn::sharedUtilBsn().getListExhibitionLayoutWithResponseObject(reply))
        addresses << PicturePaths::joined(layout.pic);
    showPictures(addresses);
}
