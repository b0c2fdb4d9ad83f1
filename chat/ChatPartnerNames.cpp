/*
 * Finds single-chat partners without a mini-user row, asks the back end for them in one batch and
 * merges the answer into the table store. missingPartners() picks the ids, fetch() filters and
 * sends them, and store() takes the reply apart. Two id sets carry state between calls: an id is
 * pending until its request ends, and becomes unknown when a successful reply holds no usable
 * record for it. Observers hear of new rows through a notification posted after the merge.
 */
#include "chat/ChatPartnerNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include "chat/ChatListRows.h"
#include "chat/RobotManager.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "im/ImTypes.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureStore.h"

Q_LOGGING_CATEGORY(lcPartnerNames, "exh.chatlist.names")

ChatPartnerNames &ChatPartnerNames::shared()
{
    static ChatPartnerNames names(TableStore::shared());
    return names;
}

ChatPartnerNames::ChatPartnerNames(TableStore &store)
    : m_store(store)
{
}

QList<int> ChatPartnerNames::missingPartners(const QList<ImConversation> &conversations, const MiniUsers &users)
{
    QList<int> ids;
    RobotManager &robots = RobotManager::sharedInstance();
    for (const ImConversation &conversation : conversations) {
        if (conversation.type != ImConversationType::Chat || conversation.chatter == ChatListRows::customerService())
            continue;
        bool ok = false;
        const int id = conversation.chatter.toInt(&ok, 10);
        // Text that is no positive number is skipped, and a repeated partner is listed once:
        // chatters "12", "abc", "0" and "12" give at most the single id 12.
        if (!ok || id <= 0 || users.forChatter(conversation.chatter) || robots.isRobotWithUsername(conversation.chatter)
            || ids.contains(id))
            continue;
        ids << id;
    }
    return ids;
}

bool ChatPartnerNames::fetch(const QList<int> &ids)
{
    // Only within a back-end session: without one the action is refused anyway.
    if (SecureStore::shared().value(SessionKeys::kCookie).isEmpty())
        return false;
    QList<int> asked;
    QJsonArray json;
    for (const int id : ids) {
        if (m_pending.contains(id) || m_unknown.contains(id) || asked.contains(id))
            continue;
        asked << id;
        json.append(id);
    }
    if (asked.isEmpty())
        return false;
    // Marked before the request goes out, so another fetch() made while it runs does not ask for
    // the same ids.
    for (const int id : asked)
        m_pending.insert(id);
    qCInfo(lcPartnerNames) << "asking the back end for" << asked.size() << "partner names";
    // Nobody asked for it: a failure leaves the ids shown and alerts nobody.
    static const HttpUtil::Action *const action = HttpUtil::findAction(QStringLiteral("getListUserByIds"));
    HttpUtil::sharedManager().postQuietly(
        *action, {{QStringLiteral("p.str1"), QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))}},
        [this, asked](HttpOperation *, const QJsonObject &reply) { store(asked, reply); },
        [this, asked](HttpOperation *, const HttpError &) {
            // Asked again at the next reload.
            for (const int id : asked)
                m_pending.remove(id);
        });
    return true;
}

void ChatPartnerNames::store(const QList<int> &asked, const QJsonObject &reply)
{
    // Cleared before the reply code is looked at, so the ids of a refused request can be asked for
    // again.
    for (const int id : asked)
        m_pending.remove(id);
    if (replyCode(reply) != kReplyCodeSuccess) {
        qCWarning(lcPartnerNames) << "partner names refused:" << replyCode(reply);
        return;
    }
    QList<UserMini4List> rows;
    for (const UserMini4List &row : UtilBsn::sharedUtilBsn().getListUserByIdsWithResponseObject(reply))
        if (asked.contains(row.lId) && !row.name.isEmpty())
            rows << row;
    QSet<int> named;
    QVariantList stored;
    for (const UserMini4List &row : std::as_const(rows)) {
        named.insert(row.lId);
        stored << row.lId;
    }
    // A record without a name was dropped above and counts as no record: asked for 5, 6 and 7, a
    // reply with a named 5 and a nameless 6 makes 6 and 7 unknown.
    for (const int id : asked)
        if (!named.contains(id))
            m_unknown.insert(id);
    if (rows.isEmpty())
        return;
    if (!m_store.merge(rows, {QStringLiteral("name"), QStringLiteral("avatar")})) {
        qCWarning(lcPartnerNames) << "partner names not stored";
        return;
    }
    // Posted only after the merge succeeded, so an observer that reads the table finds the rows.
    NotificationCenter::defaultCenter().post(storedNotification(), stored);
}
