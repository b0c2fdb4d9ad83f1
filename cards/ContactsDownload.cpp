/*
 * Downloads changes to the contact tables and folds them into the local store. Both requests
 * follow one path: read the last time stamp, send it, convert the reply body to records, merge
 * them in a transaction, then pass the result to SyncTimeStamps and the caller. replyHandler holds
 * the shared part, and each request supplies its own fold. getContactsEx also keeps a static queue
 * of callers, shared by every instance, that its finish step empties on success and failure alike.
 */
#include "cards/ContactsDownload.h"

#include <QDebug>

#include <utility>

#include "cards/GroupIds.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpRecords.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/SyncTimeStamps.h"
#include "core/store/TableStore.h"

namespace {

// The stamp that was sent tells the kind of download, not the reply. A value that does not convert
// to a number gives 0 as well and so counts as full.
bool isFull(const QVariant &sentStamp)
{
    return sentStamp.toLongLong() == 0;
}

// An empty group_ids becomes "[1]"; a text that already holds something, even just "[2]", is left
// alone.
void fileUngrouped(QList<ContactsDetail> &contacts)
{
    for (ContactsDetail &c : contacts)
        if (c.group_ids.isEmpty())
            c.group_ids = GroupIds::token(GroupIds::kDefaultGroup);
}

// The common reply handling: the rows are read straight from the reply body; a business
// error is shown once; the stamp moves only after a good fold.
template <class Records, class Fold>
HttpBodySuccess replyHandler(const char *action, QLatin1String stampKey, ReplyBodyConverter<Records> converter,
                             Fold fold, ContactsDownload::Done done)
{
    // The handler runs after the calling method has returned, so it captures everything by value.
    return readingRecords<Records>(converter, [action, stampKey, fold, done](HttpOperation *, const QJsonObject &envelope,
                                                                              Records &records) {
        const int code = replyCode(envelope);
        qDebug() << action << "code" << code;
        ContactsDownload::Outcome outcome;
        if (code != kReplyCodeSuccess)
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(envelope));
        else
            outcome.merged = fold(records, outcome);
        // Also reached after a refusal, where merged is still false because the fold never ran.
        SyncTimeStamps::storeAfterMerge(stampKey, envelope, outcome.merged);
        if (done)
            done(outcome);
    });
}

// A failed connection reports a default Outcome: merged false and no record. For getContactsEx
// this call is also what ends the running state and releases the waiting callers.
HttpFailure failureHandler(ContactsDownload::Done done)
{
    return [done](HttpOperation *, const HttpError &) {
        if (done)
            done({});
    };
}

} // namespace

ContactsDownload::ContactsDownload(TableStore &store)
    : m_store(store)
{
}

const QStringList &ContactsDownload::contactFields()
{
    static const QStringList fields{QStringLiteral("memo"),     QStringLiteral("usercard"),
                                    QStringLiteral("card"),     QStringLiteral("group_ids"),
                                    QStringLiteral("enterprise_id"), QStringLiteral("user_id"),
                                    QStringLiteral("del")};
    return fields;
}

const QStringList &ContactsDownload::groupFields()
{
    static const QStringList fields{QStringLiteral("name"), QStringLiteral("lv"), QStringLiteral("ro"),
                                    QStringLiteral("del")};
    return fields;
}

const QStringList &ContactsDownload::pendingFields()
{
    static const QStringList fields{QStringLiteral("name"), QStringLiteral("user_id"), QStringLiteral("avatar"),
                                    QStringLiteral("memo"), QStringLiteral("del")};
    return fields;
}

bool ContactsDownload::mergeContactsEx(const ContactsEx &contactsEx, bool fullDownload)
{
    // Works on a copy, so the record handed to the caller in Outcome keeps its group_ids as
    // received. A list absent from the reply is merged as an empty one.
    QList<ContactsDetail> contacts = contactsEx.dlist.value_or(QList<ContactsDetail>{});
    if (fullDownload)
        fileUngrouped(contacts);
    // The && chain stops at the first merge that fails, and its false is what the transaction
    // sees, so contacts, groups and pending applications are kept or dropped together.
    return m_store.transaction([&] {
        return m_store.merge(contacts, contactFields())
               && m_store.merge(contactsEx.group.value_or(QList<ContactsGroupDetail>{}), groupFields())
               && m_store.merge(contactsEx.plist.value_or(QList<ContactsPendingBean>{}), pendingFields());
    });
}

bool ContactsDownload::mergeContacts(QList<ContactsDetail> contacts, bool fullDownload)
{
    if (fullDownload)
        fileUngrouped(contacts);
    return m_store.transaction([&] { return m_store.merge(contacts, contactFields()); });
}

void ContactsDownload::getContactsEx(Done done)
{
    // One download at a time: a request made while one is under way waits for that one's
    // outcome, so an older reply can never leave its time stamp after a newer one.
    static bool running = false;
    static QList<Done> waiting;
    // Queued before the running check, so the caller that starts the download and those that join
    // it are answered by the same loop in finish.
    waiting << done;
    if (running)
        return;
    running = true;
    // Clears the flag and empties the queue before calling anyone. A caller may therefore start
    // another download from its callback: it is queued afresh and not lost with the old list.
    auto finish = [](const Outcome &outcome) {
        running = false;
        const QList<Done> callers = std::exchange(waiting, {});
        for (const Done &caller : callers)
            if (caller)
                caller(outcome);
    };
    // The same value goes into the request and into the fold, so isFull judges the stamp this
    // request really carried, even if the stored one changes meanwhile.
    const QVariant sent = SyncTimeStamps::requestValue(SyncTimeStamps::contactsEx);
    // The store outlives any screen that started the download; this object may not.
    auto fold = [store = &m_store, sent](std::optional<ContactsEx> &contactsEx, Outcome &outcome) {
        // The record is moved into the outcome before merging, so the caller gets it even when the
        // merge fails. A success reply without a record has nothing to fold and counts as merged.
        outcome.contactsEx = std::move(contactsEx);
        return !outcome.contactsEx || ContactsDownload(*store).mergeContactsEx(*outcome.contactsEx, isFull(sent));
    };
    HttpUtil::sharedManager().getContactsExBody({{QStringLiteral("p.ts"), sent}},
                                            replyHandler("getContactsEx", SyncTimeStamps::contactsEx,
                                                         &UtilBsn::getContactsExFromReplyBody, fold, finish),
                                            failureHandler(finish));
}

// Unlike getContactsEx this has no queue: each call sends its own request, and `done` goes
// straight to the handlers.
void ContactsDownload::getListContacts(Done done)
{
    const QVariant sent = SyncTimeStamps::requestValue(SyncTimeStamps::listContacts);
    auto fold = [store = &m_store, sent](QList<ContactsDetail> &contacts, Outcome &) {
        return ContactsDownload(*store).mergeContacts(std::move(contacts), isFull(sent));
    };
    HttpUtil::sharedManager().getListContactsBody({{QStringLiteral("p.q.ts"), sent}},
                                              replyHandler("getListContacts", SyncTimeStamps::listContacts,
                                                           &UtilBsn::getListContactsFromReplyBody, fold, done),
                                              failureHandler(done));
}
