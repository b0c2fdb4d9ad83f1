/*
 * Supplies the default wording of a card-exchange request, reads the sender's user name from the
 * IM login info, and sends the request through ContactRequest, reducing its outcome to a yes or
 * no.
 */
#include "imcontacts/ContactExchange.h"

#include <QLoggingCategory>

#include "cards/ContactRequest.h"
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
    ContactRequest::send(userId, message, [done = std::move(done)](const ContactRequest::Outcome &outcome) {
        qCInfo(lcContactExchange) << "netRequestAddContactSendRequest" << outcome.contact.has_value();
        // done may be empty; otherwise it gets true exactly when the outcome carries a contact.
        if (done)
            done(outcome.contact.has_value());
    });
}
