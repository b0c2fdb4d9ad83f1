#include "forum/ForumPaging.h"

#include <QDebug>
#include <QPointer>

#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/ForumForms.h"

void ForumPaging::request(QObject *owner, PagedListLoader *loader, const PagedListLoader::Ticket &ticket, Send send,
                          const HttpParams &query, Apply apply)
{
    QPointer<QObject> guard(owner);
    const HttpParams params = ForumForms::withPage(query, ticket.page, loader->pageSize());
    (HttpUtil::sharedManager().*send)(
        params,
        [guard, loader, ticket, apply](HttpOperation *, const QJsonObject &reply) {
            if (!guard || !loader->isCurrent(ticket))
                return;
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                loader->failed(ticket);
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            const Applied applied = apply(ticket, reply);
            loader->succeeded(ticket, applied.rowCount, applied.pageRows, applied.total);
        },
        [guard, loader, ticket](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (guard && loader->isCurrent(ticket))
                loader->failed(ticket);
        });
}
