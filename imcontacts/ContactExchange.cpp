#include "imcontacts/ContactExchange.h"

#include <QLoggingCategory>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"

Q_LOGGING_CATEGORY(lcContactExchange, "exh.imcontacts.exchange")

QString ContactExchange::applyMessage(const QString &typed, const QString &imLoginUser)
{
    if (!typed.isEmpty())
        return typed;
    return QStringLiteral("%1 申请与你交换名片").arg(imLoginUser);
}

QString ContactExchange::imLoginUser()
{
    return ImClient::shared().chatManager().loginInfo().value(QStringLiteral("username")).toString();
}

void ContactExchange::sendApply(int userId, const QString &message, std::function<void(bool stored)> done)
{
    const HttpParams params{{QStringLiteral("p.id"), QString::number(userId)},
                            {QStringLiteral("p.option"), 1},
                            {QStringLiteral("p.str1"), message}};
    HttpUtil::sharedManager().addContacts(params, [done = std::move(done)](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            if (done)
                done(false);
            return;
        }
        std::optional<ContactsDetail> contact = UtilBsn::sharedUtilBsn().addContactsWithResponseObject(reply);
        bool stored = false;
        if (contact && contact->lId > 0) {
            contact->inviteFlag = 1; // a request sent by this user
            contact->del = 0;
            TableStore &store = TableStore::shared();
            stored = store.exists(*contact) ? store.update(*contact) : store.insert(*contact);
        }
        qCInfo(lcContactExchange) << "netRequestAddContactSendRequest" << stored;
        if (done)
            done(stored);
    });
}
