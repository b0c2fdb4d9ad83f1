/*
 * Sends the exchange request and turns the reply into an Outcome inside one callback. A refusal
 * raises the alert and hands back an empty outcome; an acceptance writes the returned relation to
 * the table first, so `done` runs after the store has been tried.
 */
#include "cards/ContactRequest.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"

void ContactRequest::send(int userId, const QString &message, std::function<void(const Outcome &)> done)
{
    const HttpParams params{{QStringLiteral("p.id"), QString::number(userId)},
                            {QStringLiteral("p.option"), 1},
                            {QStringLiteral("p.str1"), message}};
    HttpUtil::sharedManager().addContacts(params, [done = std::move(done)](HttpOperation *, const QJsonObject &reply) {
        Outcome outcome;
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            if (done)
                done(outcome);
            return;
        }
        // Set before the relation is looked at, so a success reply without a usable contact still
        // counts as accepted.
        outcome.accepted = true;
        std::optional<ContactsDetail> contact = UtilBsn::sharedUtilBsn().addContactsWithResponseObject(reply);
        if (contact && contact->lId > 0) {
            contact->inviteFlag = 1; // a request sent by this user
            contact->del = 0;
            TableStore &store = TableStore::shared();
            // A failed write leaves outcome.contact empty while accepted stays true.
            if (store.exists(*contact) ? store.update(*contact) : store.insert(*contact))
                outcome.contact = contact;
        }
        if (done)
            done(outcome);
    });
}
