// Buddies, blacklist, groups, chat rooms, robots and call signalling of the XMPP client.
#include "im/xmpp/XmppImClient.h"

#include <QRandomGenerator>
#include <QJsonArray>
#include <QUuid>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"
#include "im/xmpp/XmppImMapping.h"
#include "im/xmpp/XmppSteps.h"
#include "im/xmpp/XmppStream.h"

using namespace XmppIm;

namespace {

// Turns the client's social and call requests into XMPP stanzas, and the stanzas that come back
// into cached state and listener events. Requests leave through iq() or m_stream; replies update
// the caches and reach the caller through answer(), while presences and pushes come in through the
// on... methods. Groups are rooms whose ids are bookmarked on the server: m_groupIds decides
// membership, m_groups holds what was read about them. saveGroupBookmarks writes the whole list
// back, so loadGroupBookmarks must have filled it first. A group id is the owner's name, a dash
// and a number, and the owner is read back from it.
const char kIgnoredGroups[] = "ignoredGroups";
const char kBannedGroups[] = "bannedGroups";
// How long a join waits for the room's answer before it is sent again.
constexpr qint64 kJoinResendMs = 3000;
const char kRobotGroup[] = "robots";
// Prosody's own field for "members may invite" (others take the standard one).
const QString kMemberInvitesField = QStringLiteral("{http://prosody.im/protocol/muc}roomconfig_allowmemberinvites");

// Data form booleans come as "1" or "true" depending on the server; anything else, an empty or
// absent value included, counts as false.
bool isTrue(const QString &value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}

XmlElement el(const QString &name, const QString &ns = {})
{
    return XmlElement(name, ns);
}

// With an empty "to" the attribute is left out, which in XMPP addresses the user's own account on
// the server. The roster, blocklist and bookmark requests rely on this; room requests pass the
// room's address.
XmlElement iqOf(const QString &type, const QString &to, const XmlElement &child)
{
    XmlElement iq(QStringLiteral("iq"));
    iq.setAttribute(QStringLiteral("type"), type);
    if (!to.isEmpty())
        iq.setAttribute(QStringLiteral("to"), to);
    iq.addChild(child);
    return iq;
}

// Completions are optional, so the null test is made here and callers can pass on whatever they
// were given.
template <class T>
void answer(const ImCompletion<T> &done, const T &value, const ImError &error)
{
    if (done)
        done(value, error);
}

void answer(const ImDone &done, const ImError &error)
{
    if (done)
        done(error);
}

} // namespace

// ---- buddies (the roster) and the blacklist

void XmppImClient::applyRoster(const XmlElement &query)
{
    // The query is the full roster and replaces both lists; without the clearing, contacts deleted
    // from another device would stay. Nothing is notified from here, and a query without items
    // leaves both lists empty.
    m_buddies.clear();
    m_robots.clear();
    for (const XmlElement &item : query.childrenNamed(QStringLiteral("item"))) {
        const QString user = userOf(item.attribute(QStringLiteral("jid")));
        if (user.isEmpty())
            continue;
        const QString subscription = item.attribute(QStringLiteral("subscription"), QStringLiteral("none"));
        // An entry may sit in several roster groups, and one match is enough. Robots are sorted
        // out before the subscription is looked at, so whatever their subscription they land in
        // m_robots and not among the buddies.
        bool robot = false;
        for (const XmlElement &group : item.childrenNamed(QStringLiteral("group")))
            robot = robot || group.text() == QLatin1String(kRobotGroup);
        if (robot) {
            // The roster name is optional; without it the username serves as the robot's name.
            m_robots.append({user, item.attribute(QStringLiteral("name"), user)});
            continue;
        }
        if (subscription == QLatin1String("remove"))
            continue;
        ImBuddy buddy;
        buddy.username = user;
        // 0 stands for a mutual relation and 1 for one that is not. "both" gives 0; "to", "from"
        // and "none" give 1.
        buddy.followState = subscription == QLatin1String("both") ? 0 : 1;
        buddy.isPendingApproval = item.attribute(QStringLiteral("ask")) == QLatin1String("subscribe");
        // A "none" entry is kept only while this user's own request is open. So "none" with
        // ask="subscribe" is listed as pending, a bare "none" is left out, and "from" is listed
        // with followState 1.
        if (subscription != QLatin1String("none") || buddy.isPendingApproval)
            m_buddies.append(buddy);
    }
}

// A push carries changes, not the whole roster. Each item is compared with the cached entry to
// decide which event it amounts to, then the cached entry is replaced or dropped.
void XmppImClient::onRosterPush(const XmlElement &query)
{
    for (const XmlElement &item : query.childrenNamed(QStringLiteral("item"))) {
        const QString user = userOf(item.attribute(QStringLiteral("jid")));
        if (user.isEmpty())
            continue;
        const QString subscription = item.attribute(QStringLiteral("subscription"), QStringLiteral("none"));
        // Both old states must be read before removeIf below takes the entry out; afterwards they
        // would come out false and the transitions could not be told apart.
        const bool wasBuddy = std::any_of(m_buddies.cbegin(), m_buddies.cend(),
                                          [&](const ImBuddy &b) { return b.username == user && b.followState == 0; });
        const bool wasAsked = std::any_of(m_buddies.cbegin(), m_buddies.cend(),
                                          [&](const ImBuddy &b) { return b.username == user && b.isPendingApproval; });
        // Taking the old entry out first lets the append further down replace it instead of adding
        // the user twice.
        m_buddies.removeIf([&](const ImBuddy &b) { return b.username == user; });
        // Gone means an explicit "remove", or "none" with no request open. "none" with
        // ask="subscribe" is a request still waiting for its answer and goes on to be stored as
        // pending.
        if (subscription == QLatin1String("remove") || (subscription == QLatin1String("none")
                                                        && item.attribute(QStringLiteral("ask")) != QLatin1String("subscribe"))) {
            // A refusal's roster push may come before the refusal itself (ejabberd): the
            // request is remembered until the unsubscribed presence tells who refused.
            if (wasAsked)
                m_refusedRequests.insert(user);
            // Only the end of a mutual relation is reported as a removal. A one-way or pending
            // entry that disappears yields just the list update.
            if (wasBuddy)
                notifyChat([&](ImChatListener *l) { l->didRemovedByBuddy(user); });
            notifyChat([&](ImChatListener *l) { l->didUpdateBuddyList(m_buddies, {user}, false); });
            continue;
        }
        ImBuddy buddy;
        buddy.username = user;
        buddy.followState = subscription == QLatin1String("both") ? 0 : 1;
        buddy.isPendingApproval = item.attribute(QStringLiteral("ask")) == QLatin1String("subscribe");
        m_buddies.append(buddy);
        // Fires on the step to mutual only. From "to" to "both" wasBuddy is false and followState
        // is 0, so the event goes out; a repeated "both" push gives the list update alone.
        if (buddy.followState == 0 && !wasBuddy)
            notifyChat([&](ImChatListener *l) { l->didAcceptBuddySucceed(user); });
        notifyChat([&](ImChatListener *l) { l->didUpdateBuddyList(m_buddies, {user}, true); });
    }
}

// Sorts presences by the sender's domain: the groups service and the rooms service go to
// onGroupPresence, the rest is treated as a user's subscription traffic. Plain availability of a
// user has no effect here.
void XmppImClient::onPresence(const XmlElement &presence)
{
    const QString from = presence.attribute(QStringLiteral("from"));
    const QString bare = XmppStream::bareJidOf(from);
    // For "ann@host" this gives "host". Without an "@", indexOf returns -1 and mid(0) keeps the
    // whole address, so a bare domain is compared as it is.
    const QString domain = bare.mid(bare.indexOf(QLatin1Char('@')) + 1);
    if (domain.compare(m_config.groupsDomain(), Qt::CaseInsensitive) == 0) {
        onGroupPresence(presence, false);
        return;
    }
    if (domain.compare(m_config.roomsDomain(), Qt::CaseInsensitive) == 0) {
        onGroupPresence(presence, true);
        return;
    }
    const QString user = userOf(from);
    // Presences from the user's own other devices carry the own name and must not be taken for a
    // contact's.
    if (user.isEmpty() || user == m_username)
        return;
    const QString type = presence.attribute(QStringLiteral("type"));
    if (type == QLatin1String("subscribe")) {
        // A blocked user's request is dropped without a reply. It is not put in m_buddyRequests
        // either, so it cannot be accepted afterwards.
        if (m_blocked.contains(user))
            return;
        // A request from someone this user asked first is the other half of a mutual add.
        const bool asked = std::any_of(m_buddies.cbegin(), m_buddies.cend(),
                                       [&](const ImBuddy &b) { return b.username == user; });
        // Approved without bothering the user or entering m_buddyRequests. The relation then shows
        // as mutual through the roster push, not from here.
        if (asked) {
            m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), jidOf(user)).withAttribute(QStringLiteral("type"), QStringLiteral("subscribed")));
            return;
        }
        const QString text = presence.childText(QStringLiteral("status"));
        // Recorded before the listeners hear of it, so one that accepts or rejects from within the
        // callback finds the request.
        m_buddyRequests.insert(user);
        notifyChat([&](ImChatListener *l) { l->didReceiveBuddyRequest(user, text); });
    } else if (type == QLatin1String("subscribed")) {
        notifyChat([&](ImChatListener *l) { l->didAcceptedByBuddy(user); });
    } else if (type == QLatin1String("unsubscribed")) {
        // Covers servers that send the refusal before the roster push: the entry is then still in
        // m_buddies and marked pending. In the other order the push has already moved the name to
        // m_refusedRequests.
        const bool pending = std::any_of(m_buddies.cbegin(), m_buddies.cend(),
                                         [&](const ImBuddy &b) { return b.username == user && b.isPendingApproval; });
        // remove() stands first on purpose of order: with "pending" in front, the short circuit
        // would skip it and leave the name behind for a later, unrelated presence. When neither
        // holds, this was no refusal of a request and nothing is reported.
        if (m_refusedRequests.remove(user) || pending)
            notifyChat([&](ImChatListener *l) { l->didRejectedByBuddy(user); });
    }
}

void XmppImClient::fetchBuddyList(ImCompletion<QList<ImBuddy>> done)
{
    // A failed read leaves the cached roster as it was, but the caller gets an empty list along
    // with the error.
    iq(iqOf(QStringLiteral("get"), {}, el(QStringLiteral("query"), kRosterNs)),
       [this, done](const XmlElement &reply, const ImError &error) {
           if (!error)
               applyRoster(reply.firstChild(QStringLiteral("query"), kRosterNs));
           answer(done, error ? QList<ImBuddy>() : m_buddies, error);
       });
}

void XmppImClient::addBuddy(const QString &username, const QString &message, ImDone done)
{
    // The trip through jidOf and userOf tests whether the name makes a usable address: one that
    // comes back empty is refused, as is the user's own name.
    if (userOf(jidOf(username)).isEmpty() || username == m_username || !isLoggedIn()) {
        later([done, this] { answer(done, isLoggedIn() ? ImError(ImErrorCode::InvalidParameter) : notLoggedIn()); });
        return;
    }
    XmlElement presence(QStringLiteral("presence"));
    presence.setAttribute(QStringLiteral("to"), jidOf(username));
    presence.setAttribute(QStringLiteral("type"), QStringLiteral("subscribe"));
    if (!message.isEmpty())
        presence.addChild(el(QStringLiteral("status")).withText(message));
    // Only asks. Whether the other side agrees arrives later, through onPresence and onRosterPush.
    m_stream->send(presence);
    // Approving in advance makes the relation mutual once the other side accepts.
    m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), jidOf(username)).withAttribute(QStringLiteral("type"), QStringLiteral("subscribed")));
    // Success means the two presences were handed to the stream, not that the buddy has accepted.
    later([done] { answer(done, ImError()); });
}

// Removing the roster item makes the server cancel the subscription in both directions, so one
// request covers both sides. m_buddies is not touched here: the server's roster push does that in
// onRosterPush, which also tells the listeners.
void XmppImClient::removeBuddy(const QString &username, bool removeFromRemote, ImDone done)
{
    Q_UNUSED(removeFromRemote);
    XmlElement query(QStringLiteral("query"), kRosterNs);
    query.addChild(el(QStringLiteral("item")).withAttribute(QStringLiteral("jid"), jidOf(username)).withAttribute(QStringLiteral("subscription"), QStringLiteral("remove")));
    iq(iqOf(QStringLiteral("set"), {}, query), [done](const XmlElement &, const ImError &error) { answer(done, error); });
}

void XmppImClient::acceptBuddyRequest(const QString &username, ImDone done)
{
    if (!isLoggedIn()) {
        later([done, this] { answer(done, notLoggedIn()); });
        return;
    }
    // Only a request this session heard (the server hands pending ones over at each login).
    if (!m_buddyRequests.remove(username)) {
        // The remove() above both tests for the request and uses it up, so accepting twice, or
        // accepting after a rejection, ends here.
        later([done] { answer(done, ImError(ImErrorCode::InvalidParameter, QStringLiteral("No such request"))); });
        return;
    }
    // Two separate steps: the first grants the other side's request, the second asks for the same
    // in return. The relation becomes mutual only when both directions stand.
    m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), jidOf(username)).withAttribute(QStringLiteral("type"), QStringLiteral("subscribed")));
    m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), jidOf(username)).withAttribute(QStringLiteral("type"), QStringLiteral("subscribe")));
    later([done] { answer(done, ImError()); });
}

void XmppImClient::rejectBuddyRequest(const QString &username, const QString &reason, ImDone done)
{
    if (!isLoggedIn()) {
        later([done, this] { answer(done, notLoggedIn()); });
        return;
    }
    // Only a request this session heard (the server hands pending ones over at each login).
    if (!m_buddyRequests.remove(username)) {
        later([done] { answer(done, ImError(ImErrorCode::InvalidParameter, QStringLiteral("No such request"))); });
        return;
    }
    // "unsubscribed" is XMPP's refusal of a request. The reason travels in the status child, the
    // same place addBuddy uses for its message.
    XmlElement presence(QStringLiteral("presence"));
    presence.setAttribute(QStringLiteral("to"), jidOf(username));
    presence.setAttribute(QStringLiteral("type"), QStringLiteral("unsubscribed"));
    if (!reason.isEmpty())
        presence.addChild(el(QStringLiteral("status")).withText(reason));
    m_stream->send(presence);
    later([done] { answer(done, ImError()); });
}

void XmppImClient::fetchBlockedList(ImCompletion<QStringList> done)
{
    iq(iqOf(QStringLiteral("get"), {}, el(QStringLiteral("blocklist"), kBlockingNs)),
       [this, done](const XmlElement &reply, const ImError &error) {
           // The list is rebuilt only from a good reply. On an error the names known so far stay,
           // and they are what the caller receives next to the error.
           if (!error) {
               m_blocked.clear();
               for (const XmlElement &item : reply.firstChild(QStringLiteral("blocklist"), kBlockingNs).childrenNamed(QStringLiteral("item"))) {
                   const QString user = userOf(item.attribute(QStringLiteral("jid")));
                   if (!user.isEmpty())
                       m_blocked.append(user);
               }
           }
           answer(done, m_blocked, error);
       });
}

// Applies a change made on one of the user's devices. A push holds either a block or an unblock
// element; both carry the same kind of items, so one loop serves both.
void XmppImClient::onBlocklistPush(const XmlElement &iq)
{
    const XmlElement block = iq.firstChild(QStringLiteral("block"), kBlockingNs);
    const XmlElement unblock = iq.firstChild(QStringLiteral("unblock"), kBlockingNs);
    const QList<XmlElement> items = (block.isNull() ? unblock : block).childrenNamed(QStringLiteral("item"));
    // In the blocking protocol an unblock without items means that everybody is unblocked. An
    // empty block element has no such meaning and changes nothing.
    if (!unblock.isNull() && items.isEmpty())
        m_blocked.clear();
    for (const XmlElement &item : items) {
        const QString user = userOf(item.attribute(QStringLiteral("jid")));
        if (user.isEmpty())
            continue;
        // Removed in both cases: for an unblock this is the whole work, for a block it keeps a
        // name already listed from appearing twice.
        m_blocked.removeAll(user);
        if (!block.isNull())
            m_blocked.append(user);
    }
    notifyChat([&](ImChatListener *l) { l->didUpdateBlockedList(m_blocked); });
}

void XmppImClient::blockBuddy(const QString &username, int relationship, ImDone done)
{
    Q_UNUSED(relationship);
    XmlElement block(QStringLiteral("block"), kBlockingNs);
    block.addChild(el(QStringLiteral("item")).withAttribute(QStringLiteral("jid"), jidOf(username)));
    // The cache follows only once the server has agreed. The server's own push may arrive before
    // this reply and have added the name, hence the contains test.
    iq(iqOf(QStringLiteral("set"), {}, block), [this, username, done](const XmlElement &, const ImError &error) {
        if (!error && !m_blocked.contains(username))
            m_blocked.append(username);
        answer(done, error);
    });
}

void XmppImClient::unblockBuddy(const QString &username, ImDone done)
{
    XmlElement unblock(QStringLiteral("unblock"), kBlockingNs);
    unblock.addChild(el(QStringLiteral("item")).withAttribute(QStringLiteral("jid"), jidOf(username)));
    iq(iqOf(QStringLiteral("set"), {}, unblock), [this, username, done](const XmlElement &, const ImError &error) {
        if (!error)
            m_blocked.removeAll(username);
        answer(done, error);
    });
}

void XmppImClient::fetchRobots(ImCompletion<QList<ImRobot>> done)
{
    // Robots are roster entries in a group of their own, so refreshing the roster fills m_robots
    // as well. On an error the robots known so far are handed out with it.
    fetchBuddyList([this, done](const QList<ImBuddy> &, const ImError &error) { answer(done, m_robots, error); });
}

// ---- groups: persistent rooms on the groups service

QStringList XmppImClient::ignoredGroupIds() const
{
    return m_store ? ImJson::toStrings(m_store->setting(QLatin1String(kIgnoredGroups))["ids"].toArray())
                   : QStringList();
}

// Group ids this user was banned from, kept in the local store. Without a store the list is empty,
// which reads as "not banned anywhere".
QStringList XmppImClient::bannedGroupIds() const
{
    return m_store ? ImJson::toStrings(m_store->setting(QLatin1String(kBannedGroups))["ids"].toArray())
                   : QStringList();
}

void XmppImClient::noteBanned(const QString &groupId, bool banned)
{
    QStringList ids = bannedGroupIds();
    // contains() equal to the wanted state means there is nothing to change, so the store is
    // written only on a real change. For example, clearing the mark of a group that has none
    // returns here, as joinRoom causes on ordinary joins.
    if (!m_store || ids.contains(groupId) == banned)
        return;
    ids.removeAll(groupId);
    if (banned)
        ids.append(groupId);
    m_store->setSetting(QLatin1String(kBannedGroups), QJsonObject{{"ids", ImJson::fromStrings(ids)}});
}

// Works on a copy and computes both flags from the current sets, so a change of a flag does not
// require the entries in m_groups to be rewritten. Groups should pass through here on their way
// out.
ImGroup XmppImClient::withLocalFlags(ImGroup group) const
{
    group.isPushNotificationEnabled = !ignoredGroupIds().contains(group.groupId);
    group.isBlocked = m_blockedGroupIds.contains(group.groupId);
    return group;
}

// Replaces in place, so a refreshed group keeps its position in the list. Membership is not
// decided here: a caller that takes in a new group must add its id to m_groupIds itself.
void XmppImClient::updateGroupCache(const ImGroup &group)
{
    for (ImGroup &known : m_groups) {
        if (known.groupId == group.groupId) {
            known = group;
            return;
        }
    }
    m_groups.append(group);
}

QList<ImGroup> XmppImClient::groupList() const
{
    QList<ImGroup> list;
    for (const ImGroup &group : m_groups)
        list.append(withLocalFlags(group));
    return list;
}

// Reads the own group list from the server's private storage, joins the rooms and then calls
// "then". That call comes after a failed read as well, so the caller must not take it as a sign of
// success.
void XmppImClient::loadGroupBookmarks(std::function<void()> then)
{
    XmlElement query(QStringLiteral("query"), kPrivateNs);
    query.addChild(el(QStringLiteral("groups"), kExtNs));
    iq(iqOf(QStringLiteral("get"), {}, query), [this, then](const XmlElement &reply, const ImError &error) {
        if (!error) {
            // Cleared only after a good reply, because the server's list takes the place of the
            // local one; a failed read keeps what is known.
            m_groupIds.clear();
            m_blockedGroupIds.clear();
            m_groupLimits.clear();
            const XmlElement groups = reply.firstChild(QStringLiteral("query"), kPrivateNs).firstChild(QStringLiteral("groups"), kExtNs);
            for (const XmlElement &g : groups.childrenNamed(QStringLiteral("group"))) {
                const QString id = g.attribute(QStringLiteral("id"));
                // Ids that do not pass isSafeId are skipped, and so are repeats, which would
                // otherwise join the same room twice.
                if (!ImFiles::isSafeId(id) || m_groupIds.contains(id))
                    continue;
                m_groupIds.append(id);
                if (g.attribute(QStringLiteral("blocked")) == QLatin1String("1"))
                    m_blockedGroupIds.insert(id);
                // A missing or malformed limit makes limitOk false and stores nothing; groupInfo
                // then falls back to the default limit. "0" and negative numbers are passed over
                // in the same way.
                bool limitOk = false;
                const int limit = g.attribute(QStringLiteral("limit")).toInt(&limitOk);
                if (limitOk && limit > 0)
                    m_groupLimits.insert(id, limit);
            }
            // A room sends messages only to those present in it, so each group has to be joined
            // again. The callback may change m_groupIds through dropGroup and so must not run
            // inside this loop; joinRoom answers from a stanza, a timer or later(), not directly.
            for (const QString &id : std::as_const(m_groupIds)) {
                joinRoom(groupJid(id), [this, id](const ImError &error) {
                    if (error.is(ImErrorCode::GroupNotFound))
                        dropGroup(id, ImLeaveReason::Destroyed); // destroyed while this device was away
                });
                if (std::none_of(m_groups.cbegin(), m_groups.cend(), [&](const ImGroup &g) { return g.groupId == id; })) {
                    ImGroup group;
                    group.groupId = id;
                    group.owner = id.left(id.lastIndexOf(QLatin1Char('-')));
                    m_groups.append(group);
                }
            }
        }
        // Outside the error test, so it runs whichever way the read went, and without waiting for
        // the joins started above.
        if (then)
            then();
    });
}

void XmppImClient::saveGroupBookmarks(ImDone done)
{
    // The own groups with their flags, so each device of the user finds the same list.
    m_blockedGroupIds.removeIf([this](const QString &id) { return !m_groupIds.contains(id); });
    // Like the blocked flags above, limits of groups no longer in m_groupIds are dropped here.
    // Code that leaves a group therefore only has to take the id out before it saves.
    m_groupLimits.removeIf([this](const auto &it) { return !m_groupIds.contains(it.key()); });
    // The stored element is replaced as a whole, not merged: an id missing from m_groupIds at this
    // moment is gone from the server's list too.
    XmlElement groups(QStringLiteral("groups"), kExtNs);
    for (const QString &id : std::as_const(m_groupIds)) {
        XmlElement group = el(QStringLiteral("group")).withAttribute(QStringLiteral("id"), id);
        if (m_blockedGroupIds.contains(id))
            group.setAttribute(QStringLiteral("blocked"), QStringLiteral("1"));
        if (m_groupLimits.contains(id))
            group.setAttribute(QStringLiteral("limit"), QString::number(m_groupLimits.value(id)));
        groups.addChild(group);
    }
    XmlElement query(QStringLiteral("query"), kPrivateNs);
    query.addChild(groups);
    iq(iqOf(QStringLiteral("set"), {}, query), [done](const XmlElement &, const ImError &error) { answer(done, error); });
}

// Enters a room under the username as nick. "done" is called without a null test and must be set;
// it runs once, on the room's answer, on the timeout or when not logged in. "create" says whether
// a room that did not exist before may be kept.
void XmppImClient::joinRoom(const QString &roomJid, std::function<void(const ImError &)> done, bool create)
{
    if (!isLoggedIn()) {
        later([done, this] { done(notLoggedIn()); });
        return;
    }
    XmlElement presence(QStringLiteral("presence"));
    const QString id = m_stream->newId();
    presence.setAttribute(QStringLiteral("id"), id);
    presence.setAttribute(QStringLiteral("to"), roomJid + QLatin1Char('/') + m_username);
    // Asks the room for no history. For groups, catchUpRoom is called after the join instead, so
    // old messages do not come in by two ways.
    presence.addChild(el(QStringLiteral("x"), kMucNs).withChild(el(QStringLiteral("history")).withAttribute(QStringLiteral("maxstanzas"), QStringLiteral("0"))));
    // The answer is the room's own presence for this nick, or an error presence.
    auto conn = std::make_shared<QMetaObject::Connection>();
    // Shared by the stanza handler and both timers. Whichever of handler and timeout comes first
    // sets it, which keeps "done" from running twice and stops the resend.
    auto answered = std::make_shared<bool>(false);
    *conn = connect(m_stream.get(), &XmppStream::stanzaReceived, this, [conn, answered, roomJid, done, create, this](const XmlElement &stanza) {
        // The room also sends the presences of the other occupants, usually ahead of the own one;
        // only the address with the own nick is the answer. An "unavailable" may be the echo of an
        // earlier leave and is passed over.
        if (stanza.name() != QLatin1String("presence")
            || stanza.attribute(QStringLiteral("from")) != roomJid + QLatin1Char('/') + m_username
            || stanza.attribute(QStringLiteral("type")) == QLatin1String("unavailable"))
            return;
        // Disconnected before anything else, because the room may send further presences for this
        // nick, which must not answer the join a second time.
        disconnect(*conn);
        *answered = true;
        const bool chatroom = roomJid.endsWith(QLatin1Char('@') + m_config.roomsDomain());
        ImError error = errorOf(stanza, chatroom ? Target::Chatroom : Target::GroupJoin);
        // Status 201 is the room's sign that this very join created it. It may stand among several
        // status elements, so they are all looked through.
        bool created = false;
        const XmlElement x = stanza.firstChild(QStringLiteral("x"), kMucUserNs);
        for (const XmlElement &status : x.childrenNamed(QStringLiteral("status")))
            created = created || status.attribute(QStringLiteral("code")) == QLatin1String("201");
        const QString affiliation = x.firstChild(QStringLiteral("item")).attribute(QStringLiteral("affiliation"), QStringLiteral("none"));
        if (!error && affiliation == QLatin1String("outcast")) {
            // Some servers let a banned user in all the same: out again at once.
            leaveRoom(roomJid);
            error = ImError(ImErrorCode::MemberBanned);
        }
        if (!error) {
            // Set only for a join that stands. For a group the success also shows that an earlier
            // ban no longer holds, so its mark is cleared.
            m_roomAffiliations.insert(roomJid, affiliation);
            if (!chatroom)
                noteBanned(roomJid.section(QLatin1Char('@'), 0, 0), false);
        }
        if (!error && created && !create) {
            // Some servers make a room on any join: this one did not exist, so it is not kept.
            const ImError notFound(chatroom ? ImErrorCode::ChatroomNotFound : ImErrorCode::GroupNotFound);
            // The destroy's own result is ignored: the caller hears "not found" whether or not the
            // room could be removed, and hears it only after the request has been answered or has
            // failed.
            iq(iqOf(QStringLiteral("set"), roomJid, el(QStringLiteral("query"), kMucOwnerNs).withChild(el(QStringLiteral("destroy")))),
               [done, notFound](const XmlElement &, const ImError &) { done(notFound); });
            return;
        }
        if (!error && !chatroom)
            catchUpRoom(roomJid.section(QLatin1Char('@'), 0, 0));
        done(error);
    });
    // A join is a presence, which nothing acknowledges, and a room that was going away as it
    // came (destroyed a moment before) may drop it unanswered: it is sent once more, and a join
    // still unanswered when a request would time out ends as timed out instead of never.
    const auto alive = m_alive;
    // The timer may fire after the client is gone, so *alive is tested before anything that needs
    // "this". The resent presence is the very same stanza with the same id.
    m_clock.startTimer(kJoinResendMs, [this, alive, answered, presence] {
        if (*alive && !*answered && isLoggedIn())
            m_stream->send(presence);
    });
    // Captures no "this" and does not ask for the login state, so a join cut short by a logout
    // still ends here with a timeout.
    m_clock.startTimer(m_config.iqTimeoutMs, [alive, answered, conn, done] {
        if (!*alive || *answered)
            return;
        *answered = true;
        QObject::disconnect(*conn);
        done(ImError(ImErrorCode::ServerTimeout));
    });
    // Sent only after the handler is connected and the timers run, so an answer cannot slip by
    // unnoticed.
    m_stream->send(presence);
}

void XmppImClient::onGroupPresence(const XmlElement &presence, bool chatroom)
{
    const QString from = presence.attribute(QStringLiteral("from"));
    const QString bare = XmppStream::bareJidOf(from);
    const QString id = bare.left(bare.indexOf(QLatin1Char('@')));
    const QString nick = from.mid(from.indexOf(QLatin1Char('/')) + 1);
    const XmlElement x = presence.firstChild(QStringLiteral("x"), kMucUserNs);
    QStringList codes;
    for (const XmlElement &status : x.childrenNamed(QStringLiteral("status")))
        codes.append(status.attribute(QStringLiteral("code")));
    const bool unavailable = presence.attribute(QStringLiteral("type")) == QLatin1String("unavailable");
    if (chatroom) {
        // A copy, and an empty one for an unknown room. The id is filled in so listeners can tell
        // which room is meant even then.
        ImChatroom room = m_chatrooms.value(id);
        room.chatroomId = id;
        if (nick == m_username) {
            // 307 is a kick and 301 a ban in the multi-user chat standard. The own "unavailable"
            // without either is the echo of leaveChatroom and needs no event.
            if (unavailable && (codes.contains(QStringLiteral("307")) || codes.contains(QStringLiteral("301")))) {
                m_chatrooms.remove(id);
                notifyChat([&](ImChatListener *l) { l->beKickedOutFromChatroom(room, ImLeaveReason::BeRemoved); });
            }
            return;
        }
        // A room enters m_chatrooms only when joinChatroom has its details. The presences of those
        // already inside, which come with the join, are thus not counted on top of the number the
        // room reported.
        if (!m_chatrooms.contains(id))
            return;
        if (unavailable) {
            // Held at zero, since the count starts from a number the room reported and may be
            // lower than the leaves that follow.
            m_chatrooms[id].occupantsCount = qMax(0, room.occupantsCount - 1);
            notifyChat([&](ImChatListener *l) { l->chatroomOccupantDidLeave(room, nick); });
        } else if (presence.attribute(QStringLiteral("type")).isEmpty()) {
            m_chatrooms[id].occupantsCount = room.occupantsCount + 1;
            notifyChat([&](ImChatListener *l) { l->chatroomOccupantDidJoin(room, nick); });
        }
        return;
    }
    // For groups only the own removal matters. After leaveGroup the id is already out of
    // m_groupIds, so the echo of one's own leave stops here.
    if (nick != m_username || !unavailable || !m_groupIds.contains(id))
        return;
    const bool destroyed = x.hasChild(QStringLiteral("destroy"));
    // 321 is the standard's code for being put out through a change of affiliation, which is what
    // removeOccupants causes in a members-only room.
    const bool removed = codes.contains(QStringLiteral("307")) || codes.contains(QStringLiteral("301"))
        || codes.contains(QStringLiteral("321"));
    // An own "unavailable" without these signs, for instance after a lost connection to the room,
    // does not end the membership, so the group stays listed.
    if (!destroyed && !removed)
        return;
    if (codes.contains(QStringLiteral("301")))
        noteBanned(id, true);
    // A destroyed room counts as destroyed even when removal codes come with it.
    dropGroup(id, destroyed ? ImLeaveReason::Destroyed : ImLeaveReason::BeRemoved);
}

// Takes a group out after the server ended it: caches, bookmarks, optionally the conversation,
// then the listeners. A second report of the same end finds the id gone and does nothing.
void XmppImClient::dropGroup(const QString &id, ImLeaveReason reason)
{
    if (!m_groupIds.contains(id))
        return;
    // Copied before the cache entry is removed, because didLeaveGroup still has to carry the
    // group. When nothing is cached, the copy has just the id.
    ImGroup group;
    group.groupId = id;
    for (const ImGroup &g : std::as_const(m_groups)) {
        if (g.groupId == id)
            group = g;
    }
    m_groups.removeIf([&](const ImGroup &g) { return g.groupId == id; });
    m_groupIds.removeAll(id);
    // Must come after the id is removed, as it stores m_groupIds as it stands; saved earlier, the
    // group would return with the next loadGroupBookmarks.
    saveGroupBookmarks();
    if (isDeleteConversationWhenLeaveGroup())
        removeConversation(id, true, true);
    notifyChat([&](ImChatListener *l) { l->didLeaveGroup(withLocalFlags(group), reason, {}); });
    notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
}

// Handles an invitation passed on by the room itself, so the message's sender is the group and the
// person who invited stands inside the invite element.
void XmppImClient::onInvitation(const XmlElement &message)
{
    const QString room = XmppStream::bareJidOf(message.attribute(QStringLiteral("from")));
    const int at = room.indexOf(QLatin1Char('@'));
    // Rejects an address without "@" (-1) and one with nothing before it (0), and rooms of
    // services other than the groups one.
    if (at <= 0 || room.mid(at + 1).compare(m_config.groupsDomain(), Qt::CaseInsensitive) != 0)
        return;
    const QString id = room.left(at);
    const XmlElement invite = message.firstChild(QStringLiteral("x"), kMucUserNs).firstChild(QStringLiteral("invite"));
    const QString inviter = userOf(invite.attribute(QStringLiteral("from")));
    const QString reason = invite.childText(QStringLiteral("reason"));
    // Invitations to a group already joined or from a blocked user are dropped without a reply and
    // without an event.
    if (!ImFiles::isSafeId(id) || m_groupIds.contains(id) || m_blocked.contains(inviter))
        return;
    notifyChat([&](ImChatListener *l) { l->didReceiveGroupInvitationFrom(id, inviter, reason); });
    // Invitations are accepted at once, as the embedded service does.
    joinRoom(groupJid(id), [this, id](const ImError &error) {
        if (error)
            return;
        // The acceptance is announced only once the join stood and the group's details could be
        // read; after a failed join nothing follows the invitation event.
        takeInGroup(id, [this](const ImGroup &group) {
            notifyChat([&](ImChatListener *l) { l->didAcceptInvitationFromGroup(withLocalFlags(group), {}); });
        });
    });
}

// Makes a group just joined one of the user's own. The bookmark is saved first, so the membership
// lasts even if the details cannot be read; in that case neither "then" nor the list event
// follows. "then" runs before the list event, with the cache already updated.
void XmppImClient::takeInGroup(const QString &groupId, std::function<void(const ImGroup &)> then)
{
    if (!m_groupIds.contains(groupId)) {
        m_groupIds.append(groupId);
        saveGroupBookmarks();
    }
    groupInfo(groupId, [this, then](const ImGroup &group, const ImError &infoError) {
        if (infoError)
            return;
        updateGroupCache(group);
        if (then)
            then(group);
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    });
}

// Ends the presence in the room only. The affiliation, and with it the membership of a group,
// stays as the server has it.
void XmppImClient::leaveRoom(const QString &roomJid)
{
    m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), roomJid + QLatin1Char('/') + m_username).withAttribute(QStringLiteral("type"), QStringLiteral("unavailable")));
}

// Builds a group from the room's own description followed by its affiliation lists, one request
// after the other, and calls "done" when the last has been answered. Nothing is cached here; the
// callers decide on that, since the group may be a foreign one.
void XmppImClient::groupInfo(const QString &groupId, std::function<void(const ImGroup &, const ImError &)> done)
{
    const QString room = groupJid(groupId);
    iq(iqOf(QStringLiteral("get"), room, el(QStringLiteral("query"), kDiscoInfoNs)),
       [this, groupId, room, done](const XmlElement &reply, const ImError &error) {
           if (error) {
               done({}, errorOf(reply, Target::Group));
               return;
           }
           ImGroup group;
           group.groupId = groupId;
           group.owner = groupId.left(groupId.lastIndexOf(QLatin1Char('-')));
           const XmlElement query = reply.firstChild(QStringLiteral("query"), kDiscoInfoNs);
           group.subject = query.firstChild(QStringLiteral("identity")).attribute(QStringLiteral("name"));
           // Rooms announce their properties as features, and an absent feature means no. A room
           // that does not announce muc_membersonly therefore counts as open.
           bool membersOnly = false;
           bool membersInvite = false;
           for (const XmlElement &f : query.childrenNamed(QStringLiteral("feature"))) {
               const QString var = f.attribute(QStringLiteral("var"));
               membersOnly = membersOnly || var == QLatin1String("muc_membersonly");
               group.isPublic = group.isPublic || var == QLatin1String("muc_public");
           }
           for (const XmlElement &field : query.firstChild(QStringLiteral("x"), kDataNs).childrenNamed(QStringLiteral("field"))) {
               const QString var = field.attribute(QStringLiteral("var"));
               if (var == QLatin1String("muc#roominfo_description"))
                   group.description = field.childText(QStringLiteral("value"));
               else if (var == QLatin1String("muc#roomconfig_allowinvites") || var == kMemberInvitesField)
                   membersInvite = membersInvite || isTrue(field.childText(QStringLiteral("value")));
           }
           // The order of the tests matters: openness first, then visibility, then the invitation
           // right. A members-only room that is not public and has allowinvites "1" becomes
           // PrivateMemberCanInvite; the same room with "0" becomes PrivateOnlyOwnerInvite.
           group.setting.style = !membersOnly ? ImGroupStyle::PublicOpenJoin
               : group.isPublic               ? ImGroupStyle::PublicJoinNeedApproval
               : membersInvite                ? ImGroupStyle::PrivateMemberCanInvite
                                              : ImGroupStyle::PrivateOnlyOwnerInvite;
           // The limit is a matter of the client, known from the own bookmarks. For a group
           // without an entry there, the default of the setting stays.
           group.setting.maxUsersCount = m_groupLimits.value(groupId, group.setting.maxUsersCount);
           // Members: one affiliation per request.
           auto collected = std::make_shared<ImGroup>(group);
           // The work list for the steps below, shared because they run long after this function
           // has returned. "outcast" is the list of the banned.
           auto affiliations = std::make_shared<QStringList>(QStringList{QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("member"), QStringLiteral("outcast")});
           XmppSteps::run([this, room, collected, affiliations, done](const XmppSteps::Again &again) {
               if (affiliations->isEmpty()) {
                   // Puts the owner first and exactly once. The owner is added even when the lists
                   // could not be read, so the occupants are not empty in a finished result.
                   collected->occupants.removeAll(collected->owner);
                   collected->occupants.prepend(collected->owner);
                   done(withLocalFlags(*collected), {});
                   return;
               }
               const QString affiliation = affiliations->takeFirst();
               XmlElement query(QStringLiteral("query"), kMucAdminNs);
               query.addChild(el(QStringLiteral("item")).withAttribute(QStringLiteral("affiliation"), affiliation));
               iq(iqOf(QStringLiteral("get"), room, query), [this, collected, affiliation, again](const XmlElement &reply, const ImError &error) {
                   // A list the server refuses, as it may do for the bans when a plain member
                   // asks, is skipped and the next one is requested. The result then simply lacks
                   // those names.
                   if (!error) {
                       for (const XmlElement &item : reply.firstChild(QStringLiteral("query"), kMucAdminNs).childrenNamed(QStringLiteral("item"))) {
                           const QString user = userOf(item.attribute(QStringLiteral("jid")));
                           if (user.isEmpty())
                               continue;
                           // Banned users go to a list of their own and do not count as occupants.
                           // The contains test covers a user who appears under two affiliations.
                           if (affiliation == QLatin1String("outcast"))
                               collected->bans.append(user);
                           else if (!collected->occupants.contains(user))
                               collected->occupants.append(user);
                       }
                   }
                   again();
               });
           });
       });
}

// Reloads the bookmarks, which also joins the rooms again, and reports the list from the cache.
// The details of groups not read before are still the bare entries made by loadGroupBookmarks.
void XmppImClient::fetchMyGroups(ImCompletion<QList<ImGroup>> done)
{
    loadGroupBookmarks([this, done] {
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
        answer(done, groupList(), isLoggedIn() ? ImError() : notLoggedIn());
    });
}

void XmppImClient::fetchGroupInfo(const QString &groupId, bool includeMembers, ImCompletion<ImGroup> done)
{
    groupInfo(groupId, [this, includeMembers, done](const ImGroup &info, const ImError &error) {
        ImGroup group = info;
        // Only groups the user belongs to are cached, so looking at a foreign public group does
        // not put it in the own list. This happens before the members are cut down to the owner
        // below, which keeps the cache complete.
        if (!error && group.occupants.contains(m_username))
            updateGroupCache(group);
        if (!error && !includeMembers)
            group.occupants = {group.owner};
        answer(done, group, error);
    });
}

void XmppImClient::createGroup(const QString &subject, const QString &description, const QStringList &invitees,
                               const QString &welcomeMessage, const ImGroupStyleSetting &setting,
                               ImCompletion<ImGroup> done)
{
    // The limit counts the owner; nothing is made when the invitees alone pass it.
    QStringList members{m_username};
    // Empty names, repeats and the own name do not count: ann inviting bob, bob and ann gives two
    // members.
    for (const QString &invitee : invitees) {
        if (!invitee.isEmpty() && !members.contains(invitee))
            members.append(invitee);
    }
    // With a limit of 3 and three different invitees there would be four members, which is
    // refused. Without a login the test is skipped, and joinRoom reports the missing login
    // instead.
    if (isLoggedIn() && (setting.maxUsersCount < 1 || members.size() > setting.maxUsersCount)) {
        const ImError error(setting.maxUsersCount < 1 ? ImErrorCode::InvalidParameter : ImErrorCode::GroupMemberLimit);
        later([done, error] { answer(done, ImGroup(), error); });
        return;
    }
    // The upper bound is exclusive, so the number runs from 100000000 to 999999998 and has nine
    // digits throughout. The username in front is what marks the owner, so changing this form
    // breaks the owner checks across the file.
    const QString groupId = m_username + QLatin1Char('-') + QString::number(QRandomGenerator::global()->bounded(100000000u, 999999999u));
    const QString room = groupJid(groupId);
    // The "true" at the end of this call lets the join keep a room it has just created; without it
    // joinRoom would destroy the room and answer "not found".
    joinRoom(room, [=, this](const ImError &joinError) {
        if (joinError) {
            answer(done, ImGroup(), joinError);
            return;
        }
        // A newly created room stays locked for others until its owner has submitted the
        // configuration, so the form is fetched and filled in before anyone is invited.
        iq(iqOf(QStringLiteral("get"), room, el(QStringLiteral("query"), kMucOwnerNs)),
           [=, this](const XmlElement &formReply, const ImError &formError) {
               if (formError) {
                   answer(done, ImGroup(), errorOf(formReply, Target::Group));
                   return;
               }
               // Only the fields the server's form offers.
               const bool open = setting.style == ImGroupStyle::PublicOpenJoin;
               // Public means listed, not open: PublicJoinNeedApproval is listed and still
               // members-only.
               const bool isPublic = setting.style == ImGroupStyle::PublicOpenJoin || setting.style == ImGroupStyle::PublicJoinNeedApproval;
               // The map offers the invitation right under both field names, and the server's form
               // decides which is sent. persistentroom keeps the group while nobody is present,
               // and whois "anyone" lets members see who stands behind a nick.
               const QString membersInvite = setting.style == ImGroupStyle::PrivateMemberCanInvite ? QStringLiteral("1") : QStringLiteral("0");               const QMap<QString, QString> wanted{
                   {QStringLiteral("muc#roomconfig_roomname"), subject},
                   {QStringLiteral("muc#roomconfig_roomdesc"), description},
                   {QStringLiteral("muc#roomconfig_persistentroom"), QStringLiteral("1")},
                   {QStringLiteral("muc#roomconfig_membersonly"), open ? QStringLiteral("0") : QStringLiteral("1")},
                   {QStringLiteral("muc#roomconfig_publicroom"), isPublic ? QStringLiteral("1") : QStringLiteral("0")},
                   {QStringLiteral("muc#roomconfig_whois"), QStringLiteral("anyone")},
                   {QStringLiteral("muc#roomconfig_allowinvites"), membersInvite},
                   {kMemberInvitesField, membersInvite},
                   {QStringLiteral("muc#roomconfig_enablearchiving"), QStringLiteral("1")},
               };
               XmlElement submit(QStringLiteral("x"), kDataNs);
               submit.setAttribute(QStringLiteral("type"), QStringLiteral("submit"));
               const XmlElement form = formReply.firstChild(QStringLiteral("query"), kMucOwnerNs).firstChild(QStringLiteral("x"), kDataNs);
               for (const XmlElement &field : form.childrenNamed(QStringLiteral("field"))) {
                   const QString var = field.attribute(QStringLiteral("var"));
                   // The server counts occupants present, the client members: the server's
                   // bound is never below the group's limit.
                   const QString value = var == QLatin1String("FORM_TYPE") ? field.childText(QStringLiteral("value"))
                       : var == QLatin1String("muc#roomconfig_maxusers")   ? offeredLimit(field, setting.maxUsersCount)
                                                                           : wanted.value(var);
                   // FORM_TYPE goes back as it came, since it names the kind of form. An empty
                   // value, such as a missing description, is not sent, which leaves that field to
                   // the server.
                   if ((var == QLatin1String("FORM_TYPE") || var == QLatin1String("muc#roomconfig_maxusers") || wanted.contains(var))
                       && !value.isEmpty()) {
                       XmlElement f(QStringLiteral("field"));
                       f.setAttribute(QStringLiteral("var"), var);
                       f.addChild(el(QStringLiteral("value")).withText(value));
                       submit.addChild(f);
                   }
               }
               iq(iqOf(QStringLiteral("set"), room, el(QStringLiteral("query"), kMucOwnerNs).withChild(submit)),
                  [=, this](const XmlElement &configReply, const ImError &configError) {
                      if (configError) {
                          answer(done, ImGroup(), errorOf(configReply, Target::Group));
                          return;
                      }
                      // Taken in only after the server accepted the configuration, so a failure
                      // before this leaves no half-made group in the lists. The limit must be set
                      // before the save, which stores it with the bookmark.
                      m_groupIds.append(groupId);
                      m_groupLimits.insert(groupId, setting.maxUsersCount);
                      saveGroupBookmarks();
                      // Put together from what was asked for, so the group can be listed without
                      // reading the room back.
                      ImGroup group;
                      group.groupId = groupId;
                      group.subject = subject;
                      group.description = description;
                      group.owner = m_username;
                      group.occupants = {m_username};
                      group.setting = setting;
                      group.isPublic = isPublic;
                      updateGroupCache(group);
                      if (invitees.isEmpty()) {
                          notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
                          answer(done, withLocalFlags(group), ImError());
                          return;
                      }
                      // The group exists by now. If inviting fails, for instance at the limit, the
                      // caller gets that error while the group stays in the own list.
                      addOccupants(invitees, groupId, welcomeMessage, [this, done](const ImGroup &g, const ImError &e) {
                          notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
                          answer(done, g, e);
                      });
                  });
           });
    }, true);
}

// Sets one affiliation for several users, one request at a time, then reads the group back so the
// caller and the cache get the server's state. An empty list amounts to a plain refresh.
void XmppImClient::changeAffiliations(const QString &groupId, const QStringList &users, const QString &affiliation,
                                      ImCompletion<ImGroup> done)
{
    // One item per request: some servers apply only the first of several.
    auto left = std::make_shared<QStringList>(users);
    XmppSteps::run([this, groupId, left, affiliation, done](const XmppSteps::Again &again) {
        if (left->isEmpty()) {
            groupInfo(groupId, [this, done](const ImGroup &group, const ImError &error) {
                if (!error)
                    updateGroupCache(group);
                answer(done, group, error);
            });
            return;
        }
        const QString user = left->takeFirst();
        XmlElement query(QStringLiteral("query"), kMucAdminNs);
        query.addChild(el(QStringLiteral("item")).withAttribute(QStringLiteral("jid"), jidOf(user)).withAttribute(QStringLiteral("affiliation"), affiliation));
        iq(iqOf(QStringLiteral("set"), groupJid(groupId), query), [again, done](const XmlElement &reply, const ImError &error) {
            // The first refusal ends the chain, because again() is not called. With a, b and c and
            // b refused, a stays changed, c is not asked for, and the caller gets the error.
            if (error) {
                answer(done, ImGroup(), errorOf(reply, Target::Group));
                return;
            }
            again();
        });
    });
}

void XmppImClient::addOccupants(const QStringList &usernames, const QString &groupId, const QString &welcomeMessage,
                                ImCompletion<ImGroup> done)
{
    if (!isLoggedIn()) {
        later([this, done] { answer(done, ImGroup(), notLoggedIn()); });
        return;
    }
    // Reads the room afresh, so the checks on members, bans and the limit rest on the server's
    // state and not on the cache.
    groupInfo(groupId, [=, this](const ImGroup &group, const ImError &error) {
        if (error) {
            answer(done, ImGroup(), error);
            return;
        }
        QStringList added;
        for (const QString &user : usernames) {
            if (user.isEmpty() || group.occupants.contains(user) || added.contains(user))
                continue;
            // A single banned name refuses the whole call, and it does so before anything has been
            // sent.
            if (group.bans.contains(user)) {
                answer(done, ImGroup(), ImError(ImErrorCode::MemberBanned));
                return;
            }
            added.append(user);
        }
        // Counts only names that are really new: 48 occupants and 3 new ones against a limit of 50
        // are refused, while naming three present members again adds nothing.
        if (group.occupants.size() + added.size() > group.setting.maxUsersCount) {
            answer(done, ImGroup(), ImError(ImErrorCode::GroupMemberLimit));
            return;
        }
        // The owner grants the membership first and invites afterwards. In the opposite order an
        // invitee who joins at once could be turned away by a members-only room.
        if (group.owner == m_username) {
            changeAffiliations(groupId, added, QStringLiteral("member"),
                               [this, added, groupId, welcomeMessage, done](const ImGroup &changed, const ImError &changeError) {
                                   if (!changeError)
                                       sendInvitations(groupId, added, welcomeMessage);
                                   answer(done, changed, changeError);
                               });
            return;
        }
        // Open groups take anyone who comes; in the others only the style lets members invite.
        if (!m_groupIds.contains(groupId) || group.setting.style != ImGroupStyle::PrivateMemberCanInvite) {
            answer(done, ImGroup(), ImError(ImErrorCode::PermissionDenied));
            return;
        }
        inviteAsMember(groupId, added, welcomeMessage, done);
    });
}

QStringList XmppImClient::sendInvitations(const QString &groupId, const QStringList &users, const QString &reason)
{
    // One invitation per message: servers pass on only the first invite of a message.
    QStringList ids;
    for (const QString &user : users) {
        XmlElement invite(QStringLiteral("invite"));
        invite.setAttribute(QStringLiteral("to"), jidOf(user));
        if (!reason.isEmpty())
            invite.addChild(el(QStringLiteral("reason")).withText(reason));
        // The ids are returned so that inviteAsMember can match a refusal to the invitation it
        // belongs to.
        const QString id = m_stream->newId();
        ids.append(id);
        m_stream->send(el(QStringLiteral("message"))
                           .withAttribute(QStringLiteral("to"), groupJid(groupId))
                           .withAttribute(QStringLiteral("id"), id)
                           .withChild(XmlElement(QStringLiteral("x"), kMucUserNs).withChild(invite)));
    }
    return ids;
}

void XmppImClient::inviteAsMember(const QString &groupId, const QStringList &users, const QString &reason,
                                  ImCompletion<ImGroup> done)
{
    // The room makes the invitees members itself, or refuses the invitation with an error.
    // It answers in order, so a refusal comes before its answer to the next request.
    const QString room = groupJid(groupId);
    const QStringList ids = sendInvitations(groupId, users, reason);
    const auto refusal = std::make_shared<ImError>();
    const auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(m_stream.get(), &XmppStream::stanzaReceived, this, [ids, refusal, room](const XmlElement &stanza) {
        // Only an answer to one of these invitations, coming from this very room, counts. The
        // first refusal is kept and later ones do not overwrite it.
        if (stanza.name() == QLatin1String("message") && ids.contains(stanza.attribute(QStringLiteral("id")))
            && XmppStream::bareJidOf(stanza.attribute(QStringLiteral("from"))).compare(room, Qt::CaseInsensitive) == 0
            && !refusal->isError())
            *refusal = errorOf(stanza, Target::Group);
    });
    // This request does two things: its reply marks the point by which refusals must have come,
    // and it brings the new member list. The handler is taken off in both outcomes.
    groupInfo(groupId, [this, conn, refusal, done](const ImGroup &group, const ImError &error) {
        disconnect(*conn);
        // One refused invitation makes the whole call fail, although the others have been sent and
        // may still be accepted.
        if (refusal->isError()) {
            answer(done, ImGroup(), *refusal);
            return;
        }
        if (!error)
            updateGroupCache(group);
        answer(done, group, error);
    });
}

// "none" takes the membership away without a ban, so the user may be added again later.
void XmppImClient::removeOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    changeAffiliations(groupId, usernames, QStringLiteral("none"), done);
}

// "outcast" removes and bans in one step; such users appear in the bans read by groupInfo and are
// refused by addOccupants.
void XmppImClient::blockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    changeAffiliations(groupId, usernames, QStringLiteral("outcast"), done);
}

// "none" lifts the ban but does not bring the membership back; for that the user has to be added
// again.
void XmppImClient::unblockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done)
{
    changeAffiliations(groupId, usernames, QStringLiteral("none"), done);
}

void XmppImClient::fetchGroupBans(const QString &groupId, ImCompletion<QStringList> done)
{
    // Only the owner sees whom the group bans (some servers show members the list too).
    if (!isLoggedIn() || groupId.left(groupId.lastIndexOf(QLatin1Char('-'))) != m_username) {
        later([this, done] { answer(done, QStringList(), isLoggedIn() ? ImError(ImErrorCode::PermissionDenied) : notLoggedIn()); });
        return;
    }
    groupInfo(groupId, [done](const ImGroup &group, const ImError &error) { answer(done, group.bans, error); });
}

void XmppImClient::destroyGroup(const QString &groupId, ImDone done)
{
    iq(iqOf(QStringLiteral("set"), groupJid(groupId), el(QStringLiteral("query"), kMucOwnerNs).withChild(el(QStringLiteral("destroy")))),
       [this, groupId, done](const XmlElement &reply, const ImError &error) {
           // The room's own notice of its end may come before this reply. dropGroup has then done
           // the work and the removals find nothing; if it comes afterwards, onGroupPresence
           // ignores it because the id is gone.
           if (!error) {
               m_groupIds.removeAll(groupId);
               m_groups.removeIf([&](const ImGroup &g) { return g.groupId == groupId; });
               saveGroupBookmarks();
               if (isDeleteConversationWhenLeaveGroup())
                   removeConversation(groupId, true, true);
           }
           answer(done, error ? errorOf(reply, Target::Group) : ImError());
       });
}

void XmppImClient::leaveGroup(const QString &groupId, ImDone done)
{
    if (!m_groupIds.contains(groupId)) {
        later([done, this] { answer(done, isLoggedIn() ? ImError(ImErrorCode::NotMember) : notLoggedIn()); });
        return;
    }
    // The owner cannot leave, only destroy.
    if (groupId.left(groupId.lastIndexOf(QLatin1Char('-'))) == m_username) {
        later([done] { answer(done, ImError(ImErrorCode::PermissionDenied)); });
        return;
    }
    // A member's own leave: the others told (the owner then takes the membership back; the
    // standard self-removal is refused by the servers), then out of the room.
    m_stream->send(el(QStringLiteral("message")).withAttribute(QStringLiteral("to"), groupJid(groupId)).withAttribute(QStringLiteral("type"), QStringLiteral("groupchat")).withChild(el(QStringLiteral("left"), kExtNs)));
    // Must follow the message above, since a room takes messages only from those present. The id
    // is removed right after, so the echo of this leave is not mistaken for a removal.
    leaveRoom(groupJid(groupId));
    m_groupIds.removeAll(groupId);
    m_groups.removeIf([&](const ImGroup &g) { return g.groupId == groupId; });
    saveGroupBookmarks();
    if (isDeleteConversationWhenLeaveGroup())
        removeConversation(groupId, true, true);
    later([done] { answer(done, ImError()); });
}

// The group's subject is the room's configured name, not the topic of the chat, so it is changed
// through the owner's configuration form and read back from the identity in groupInfo.
void XmppImClient::changeGroupSubject(const QString &subject, const QString &groupId, ImCompletion<ImGroup> done)
{
    iq(iqOf(QStringLiteral("get"), groupJid(groupId), el(QStringLiteral("query"), kMucOwnerNs)),
       [=, this](const XmlElement &formReply, const ImError &error) {
           // The fields of this form are not used. A user who may not configure the room is
           // refused at this point already, before anything is submitted.
           if (error) {
               answer(done, ImGroup(), errorOf(formReply, Target::Group));
               return;
           }
           XmlElement submit(QStringLiteral("x"), kDataNs);
           submit.setAttribute(QStringLiteral("type"), QStringLiteral("submit"));
           submit.addChild(el(QStringLiteral("field")).withAttribute(QStringLiteral("var"), QStringLiteral("FORM_TYPE")).withChild(el(QStringLiteral("value")).withText(QStringLiteral("http://jabber.org/protocol/muc#roomconfig"))));
           submit.addChild(el(QStringLiteral("field")).withAttribute(QStringLiteral("var"), QStringLiteral("muc#roomconfig_roomname")).withChild(el(QStringLiteral("value")).withText(subject)));
           iq(iqOf(QStringLiteral("set"), groupJid(groupId), el(QStringLiteral("query"), kMucOwnerNs).withChild(submit)),
              [=, this](const XmlElement &reply, const ImError &setError) {
                  if (setError) {
                      answer(done, ImGroup(), errorOf(reply, Target::Group));
                      return;
                  }
                  groupInfo(groupId, [this, done](const ImGroup &group, const ImError &e) {
                      if (!e) {
                          updateGroupCache(group);
                          notifyChat([&](ImChatListener *l) { l->groupDidUpdateInfo(group, {}); });
                      }
                      answer(done, group, e);
                  });
              });
       });
}

void XmppImClient::blockGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    setGroupBlocked(groupId, true, std::move(done));
}

void XmppImClient::unblockGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    setGroupBlocked(groupId, false, std::move(done));
}

// A blocked group's messages are not taken in on any of the user's devices: the flag lives
// with the own group list on the server.
void XmppImClient::setGroupBlocked(const QString &groupId, bool blocked, ImCompletion<ImGroup> done)
{
    if (!m_groupIds.contains(groupId)) {
        later([this, done] { answer(done, ImGroup(), isLoggedIn() ? ImError(ImErrorCode::GroupNotFound) : notLoggedIn()); });
        return;
    }
    // Remembered for taking the change back, because the new flag is set at once, before the
    // server has confirmed it.
    const bool was = m_blockedGroupIds.contains(groupId);
    if (blocked)
        m_blockedGroupIds.insert(groupId);
    else
        m_blockedGroupIds.remove(groupId);
    saveGroupBookmarks([this, groupId, blocked, was, done](const ImError &error) {
        // Undone only if the flag still is what this call made it. If a block fails after the user
        // has unblocked again, the flag is already false, differs from "blocked", and the later
        // choice is left standing.
        if (error && m_blockedGroupIds.contains(groupId) == blocked) {
            if (was)
                m_blockedGroupIds.insert(groupId);
            else
                m_blockedGroupIds.remove(groupId);
        }
        ImGroup group;
        group.groupId = groupId;
        for (const ImGroup &g : std::as_const(m_groups)) {
            if (g.groupId == groupId)
                group = g;
        }
        answer(done, error ? ImGroup() : withLocalFlags(group), error);
    });
}

void XmppImClient::ignoreGroupPushNotification(const QString &groupId, bool ignore, ImCompletion<QStringList> done)
{
    // The store is looked up when the deferred call runs, so a logout in between ends as "not
    // logged in". The choice is kept in the local store, whereas the blocked flag goes to the
    // server with the bookmarks.
    later([this, groupId, ignore, done] {
        if (!m_store) {
            answer(done, QStringList(), notLoggedIn());
            return;
        }
        QStringList ids = ignoredGroupIds();
        // Removing first covers both directions: for "ignore" it prevents a double entry,
        // otherwise it is the whole change.
        ids.removeAll(groupId);
        if (ignore)
            ids.append(groupId);
        m_store->setSetting(QLatin1String(kIgnoredGroups), QJsonObject{{"ids", ImJson::fromStrings(ids)}});
        notifyChat([&](ImChatListener *l) { l->didIgnoreGroupPushNotification(ids, {}); });
        answer(done, ids, ImError());
    });
}

void XmppImClient::fetchPublicGroups(const QString &cursor, int pageSize, ImCompletion<ImGroupPage> done)
{
    XmlElement query(QStringLiteral("query"), kDiscoItemsNs);
    // Paging is asked for only with a positive page size; with zero or less the service is asked
    // for its whole list.
    if (pageSize > 0) {
        XmlElement set(QStringLiteral("set"), kRsmNs);
        set.addChild(el(QStringLiteral("max")).withText(QString::number(pageSize)));
        if (!cursor.isEmpty())
            set.addChild(el(QStringLiteral("after")).withText(cursor));
        query.addChild(set);
    }
    iq(iqOf(QStringLiteral("get"), m_config.groupsDomain(), query), [done](const XmlElement &reply, const ImError &error) {
        ImGroupPage page;
        const XmlElement items = reply.firstChild(QStringLiteral("query"), kDiscoItemsNs);
        for (const XmlElement &item : items.childrenNamed(QStringLiteral("item"))) {
            const QString jid = item.attribute(QStringLiteral("jid"));
            ImGroup group;
            group.groupId = jid.left(jid.indexOf(QLatin1Char('@')));
            group.subject = item.attribute(QStringLiteral("name"));
            group.owner = group.groupId.left(group.groupId.lastIndexOf(QLatin1Char('-')));
            group.isPublic = true;
            // Rooms whose id does not pass isSafeId are left out, so a page can hold fewer groups
            // than the server sent.
            if (ImFiles::isSafeId(group.groupId))
                page.groups.append(group);
        }
        const XmlElement set = items.firstChild(QStringLiteral("set"), kRsmNs);
        // Without paging information in the reply, count is 0 and no cursor is set, which ends the
        // paging. With 40 groups and pages of 20, the second page still has a cursor; the third is
        // empty and has none.
        const int count = set.childText(QStringLiteral("count")).toInt();
        if (!page.groups.isEmpty() && count > 0 && !set.childText(QStringLiteral("last")).isEmpty())
            page.cursor = set.childText(QStringLiteral("last"));
        answer(done, page, error);
    });
}

// A group that exists but is not public is answered with the same error as one that does not
// exist.
void XmppImClient::searchPublicGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    groupInfo(groupId, [done](const ImGroup &group, const ImError &error) {
        answer(done, group, error ? error : group.isPublic ? ImError() : ImError(ImErrorCode::GroupNotFound));
    });
}

void XmppImClient::joinPublicGroup(const QString &groupId, ImCompletion<ImGroup> done)
{
    // The login is tested here so that a caller who is not logged in goes on to joinRoom and gets
    // the proper error rather than AlreadyMember.
    if (isLoggedIn() && m_groupIds.contains(groupId)) {
        later([done] { answer(done, ImGroup(), ImError(ImErrorCode::AlreadyMember)); });
        return;
    }
    joinRoom(groupJid(groupId), [this, groupId, done](const ImError &error) {
        if (error) {
            answer(done, ImGroup(), error);
            return;
        }
        // Tested again because the group may have been taken in while the join was under way, for
        // instance through an invitation.
        if (!m_groupIds.contains(groupId))
            m_groupIds.append(groupId);
        saveGroupBookmarks();
        // The membership stands from here on. If this read fails, the caller gets the error, but
        // the group is already bookmarked.
        groupInfo(groupId, [this, done](const ImGroup &group, const ImError &e) {
            if (!e)
                updateGroupCache(group);
            answer(done, group, e);
        });
    });
}

void XmppImClient::applyJoinPublicGroup(const QString &groupId, const QString &groupName, const QString &message,
                                        ImCompletion<ImGroup> done)
{
    // The applicant is not a member and cannot ask the room who owns it, so the owner is taken
    // from the id. An id without a usable owner part is answered as not found.
    const QString owner = groupId.left(groupId.lastIndexOf(QLatin1Char('-')));
    if (!isLoggedIn() || !ImFiles::isSafeId(groupId) || owner.isEmpty()) {
        later([this, done] { answer(done, ImGroup(), isLoggedIn() ? ImError(ImErrorCode::GroupNotFound) : notLoggedIn()); });
        return;
    }
    // The owner decides; the standard request for membership is refused by the servers.
    XmlElement apply(QStringLiteral("apply"), kExtNs);
    apply.setAttribute(QStringLiteral("group"), groupId);
    apply.setAttribute(QStringLiteral("name"), groupName);
    apply.setText(message);
    // Goes to the owner as a private message, not to the room. The decision comes back as an
    // "apply-result", handled in onGroupControl.
    m_stream->send(groupControlMessage(owner, apply));
    // The caller only learns what the group looks like; success here does not mean the application
    // was accepted.
    groupInfo(groupId, [done](const ImGroup &group, const ImError &error) { answer(done, group, error); });
}

void XmppImClient::sendApplyResult(const QString &groupId, const QString &applicant, bool accepted, const QString &reason)
{
    XmlElement result(QStringLiteral("apply-result"), kExtNs);
    result.setAttribute(QStringLiteral("group"), groupId);
    result.setAttribute(QStringLiteral("accepted"), accepted ? QStringLiteral("1") : QStringLiteral("0"));
    result.setText(reason);
    m_stream->send(groupControlMessage(applicant, result));
}

// The random origin-id names the message itself, whichever way it is delivered;
// takeGroupControlOnce uses it to recognise a second copy.
XmlElement XmppImClient::groupControlMessage(const QString &toUser, const XmlElement &content)
{
    // A message without a body is kept for an offline receiver only when asked to.
    return el(QStringLiteral("message"))
        .withAttribute(QStringLiteral("to"), jidOf(toUser))
        .withAttribute(QStringLiteral("id"), m_stream->newId())
        .withChild(content)
        .withChild(el(QStringLiteral("origin-id"), kSidNs).withAttribute(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::Id128)))
        .withChild(el(QStringLiteral("store"), kHintsNs));
}

// The "left" notice is not counted here although onGroupControl handles it: it is a room message,
// not one sent to a single user.
bool XmppImClient::isGroupAnswerOrApplication(const XmlElement &message)
{
    return message.hasChild(QStringLiteral("apply"), kExtNs) || message.hasChild(QStringLiteral("apply-result"), kExtNs);
}

// Returns true for the first copy of a message and false for later ones. Without a store nothing
// can be remembered, so the answer is false and the caller does not act on the message.
bool XmppImClient::takeGroupControlOnce(const XmlElement &message)
{
    if (!m_store)
        return false;
    // The server hands a kept one over twice (offline store and archive), or again after a
    // cut connection: the ids of those taken in are kept with the user's data.
    constexpr qsizetype kRemembered = 200;
    const QString id = messageIdFor(message.firstChild(QStringLiteral("origin-id"), kSidNs).attribute(QStringLiteral("id")),
                                    XmppStream::bareJidOf(message.attribute(QStringLiteral("from"))) + QLatin1Char('/')
                                        + message.attribute(QStringLiteral("id")));
    // One setting holds the ids in order of arrival. The 201st pushes out the oldest, which keeps
    // the list from growing without end.
    const QString key = QStringLiteral("groupControl");
    QJsonArray seen = m_store->setting(key)[QStringLiteral("seen")].toArray();
    if (seen.contains(id))
        return false;
    seen.append(id);
    while (seen.size() > kRemembered)
        seen.removeFirst();
    // Written before the caller acts on the message, so a copy that follows closely is already
    // recognised.
    m_store->setSetting(key, QJsonObject{{QStringLiteral("seen"), seen}});
    return true;
}

void XmppImClient::acceptJoinApplication(const QString &groupId, const QString &applicant, ImDone done)
{
    // The membership comes first and the good news second: the applicant's client joins as soon as
    // it reads the result, and a members-only room would turn away someone not yet on its list.
    changeAffiliations(groupId, {applicant}, QStringLiteral("member"), [this, groupId, applicant, done](const ImGroup &, const ImError &error) {
        if (!error)
            sendApplyResult(groupId, applicant, true, {});
        answer(done, error);
    });
}

void XmppImClient::rejectJoinApplication(const QString &groupId, const QString &applicant, const QString &reason,
                                         ImDone done)
{
    if (!isLoggedIn() || !m_groupIds.contains(groupId)) {
        later([this, done] { answer(done, isLoggedIn() ? ImError(ImErrorCode::GroupNotFound) : notLoggedIn()); });
        return;
    }
    // Nothing changes in the room; the applicant is merely told. Success therefore means the
    // message was sent.
    sendApplyResult(groupId, applicant, false, reason);
    later([done] { answer(done, ImError()); });
}

bool XmppImClient::onGroupControl(const XmlElement &message)
{
    const QString from = message.attribute(QStringLiteral("from"));
    const XmlElement apply = message.firstChild(QStringLiteral("apply"), kExtNs);
    const XmlElement result = message.firstChild(QStringLiteral("apply-result"), kExtNs);
    const XmlElement left = message.firstChild(QStringLiteral("left"), kExtNs);
    // The return value tells whether this was a control message at all. It is true as well for one
    // that is ignored below, so the caller can tell it from a message with no control element.
    if (apply.isNull() && result.isNull() && left.isNull())
        return false;
    if (!apply.isNull()) {
        // Only for a group this user owns.
        const QString groupId = apply.attribute(QStringLiteral("group"));
        // takeGroupControlOnce stands last in this condition, because it records the message: one
        // that fails an earlier test must not be marked as seen.
        const QString applicant = userOf(from);
        if (applicant.isEmpty() || m_blocked.contains(applicant) || !m_groupIds.contains(groupId)
            || groupId.left(groupId.lastIndexOf(QLatin1Char('-'))) != m_username || !takeGroupControlOnce(message))
            return true;
        // The group's name is the room's own; the applicant's is used only when the room
        // cannot be read.
        const QString sentName = apply.attribute(QStringLiteral("name"));
        const QString reason = apply.text();
        groupInfo(groupId, [this, groupId, sentName, applicant, reason](const ImGroup &group, const ImError &error) {
            const QString name = !error && !group.subject.isEmpty() ? group.subject : sentName;
            notifyChat([&](ImChatListener *l) { l->didReceiveApplyToJoinGroup(groupId, name, applicant, reason, {}); });
        });
    } else if (!result.isNull()) {
        // Only from the group's owner.
        const QString groupId = result.attribute(QStringLiteral("group"));
        // For "ann-123456789" only a result sent by ann is heeded. Other senders are ignored, and
        // their message is not recorded as seen.
        if (!ImFiles::isSafeId(groupId) || userOf(from) != groupId.left(groupId.lastIndexOf(QLatin1Char('-')))
            || !takeGroupControlOnce(message))
            return true;
        // Anything other than "1", a missing attribute included, counts as a refusal.
        if (result.attribute(QStringLiteral("accepted")) != QLatin1String("1")) {
            const QString reason = result.text();
            notifyChat([&](ImChatListener *l) { l->didReceiveRejectApplyToJoinGroup(groupId, {}, reason, {}); });
            return true;
        }
        // The owner has already granted the membership, so the applicant can now enter by itself.
        // If the join fails, no event is sent.
        joinRoom(groupJid(groupId), [this, groupId](const ImError &error) {
            if (error)
                return;
            if (!m_groupIds.contains(groupId))
                m_groupIds.append(groupId);
            saveGroupBookmarks();
            groupInfo(groupId, [this, groupId](const ImGroup &group, const ImError &infoError) {
                if (!infoError)
                    updateGroupCache(group);
                // Reported even when the group's details could not be read; the subject is then
                // empty.
                notifyChat([&](ImChatListener *l) { l->didReceiveAcceptApplyToJoinGroup(groupId, group.subject); });
                notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
            });
        });
    } else {
        // A member left: the owner takes the membership back; everyone refreshes the group.
        const QString room = XmppStream::bareJidOf(from);
        const QString nick = from.mid(from.indexOf(QLatin1Char('/')) + 1);
        const QString groupId = room.left(room.indexOf(QLatin1Char('@')));
        // A genuine notice comes through the room, as a groupchat message from "room/nick". The
        // own notice echoed by the room is skipped. The "/" must be there, since without it mid(0)
        // would make the whole address the nick.
        if (message.attribute(QStringLiteral("type")) != QLatin1String("groupchat") || room != groupJid(groupId)
            || !m_groupIds.contains(groupId) || nick == m_username || !from.contains(QLatin1Char('/')))
            return true;
        // Shared by both ways below, as each ends with a freshly read group.
        const auto refreshed = [this](const ImGroup &group, const ImError &error) {
            if (error)
                return;
            updateGroupCache(group);
            notifyChat([&](ImChatListener *l) { l->groupDidUpdateInfo(withLocalFlags(group), {}); });
        };
        // The nick can be used as a username because joinRoom enters rooms under the username.
        // Only the owner may change affiliations; the other members just read the group again.
        if (groupId.left(groupId.lastIndexOf(QLatin1Char('-'))) == m_username)
            changeAffiliations(groupId, {nick}, QStringLiteral("none"), refreshed);
        else
            groupInfo(groupId, refreshed);
    }
    return true;
}

// ---- chat rooms: open rooms of the rooms service, made by the deployment

void XmppImClient::joinChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    if (m_chatrooms.contains(chatroomId)) {
        later([done] { answer(done, ImChatroom(), ImError(ImErrorCode::ChatroomAlreadyJoined)); });
        return;
    }
    // "create" is left out, so a room that does not exist is reported as ChatroomNotFound and not
    // founded by the visitor.
    joinRoom(chatroomJid(chatroomId), [this, chatroomId, done](const ImError &error) {
        if (error) {
            answer(done, ImChatroom(), error);
            return;
        }
        fetchChatroomInfo(chatroomId, [this, chatroomId, done](const ImChatroom &room, const ImError &e) {
            ImChatroom joined = room;
            joined.chatroomId = chatroomId;
            // Stored even if the details could not be read, because the user is in the room by
            // now. Until this point onGroupPresence ignores the room's occupants, so the count
            // starts from what the room reported.
            m_chatrooms.insert(chatroomId, joined);
            answer(done, joined, e);
        });
    });
}

void XmppImClient::leaveChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    if (!m_chatrooms.contains(chatroomId)) {
        later([done] { answer(done, ImChatroom(), ImError(ImErrorCode::ChatroomNotFound)); });
        return;
    }
    // Taken out before the leave is sent, so later presences from the room no longer change or
    // report anything. The caller gets the last known state.
    const ImChatroom room = m_chatrooms.take(chatroomId);
    m_stream->send(el(QStringLiteral("presence")).withAttribute(QStringLiteral("to"), chatroomJid(chatroomId) + QLatin1Char('/') + m_username).withAttribute(QStringLiteral("type"), QStringLiteral("unavailable")));
    later([done, room] { answer(done, room, ImError()); });
}

void XmppImClient::fetchChatroomInfo(const QString &chatroomId, ImCompletion<ImChatroom> done)
{
    iq(iqOf(QStringLiteral("get"), chatroomJid(chatroomId), el(QStringLiteral("query"), kDiscoInfoNs)),
       [chatroomId, done](const XmlElement &reply, const ImError &error) {
           ImChatroom room;
           room.chatroomId = chatroomId;
           const XmlElement query = reply.firstChild(QStringLiteral("query"), kDiscoInfoNs);
           // After an error the query is empty, so the fields keep their defaults and the room
           // holds little more than its id.
           room.subject = query.firstChild(QStringLiteral("identity")).attribute(QStringLiteral("name"));
           for (const XmlElement &field : query.firstChild(QStringLiteral("x"), kDataNs).childrenNamed(QStringLiteral("field"))) {
               const QString var = field.attribute(QStringLiteral("var"));
               if (var == QLatin1String("muc#roominfo_description"))
                   room.description = field.childText(QStringLiteral("value"));
               else if (var == QLatin1String("muc#roominfo_occupants"))
                   room.occupantsCount = field.childText(QStringLiteral("value")).toInt();
               else if (var == QLatin1String("muc#maxusers") || var == QLatin1String("muc#roomconfig_maxusers"))
                   room.maxOccupantsCount = field.childText(QStringLiteral("value")).toInt();
           }
           answer(done, room, error ? errorOf(reply, Target::Chatroom) : ImError());
       });
}

void XmppImClient::fetchChatroomOccupants(const QString &chatroomId, const QString &cursor, int pageSize,
                                          ImCompletion<ImOccupantPage> done)
{
    iq(iqOf(QStringLiteral("get"), chatroomJid(chatroomId), el(QStringLiteral("query"), kDiscoItemsNs)),
       [cursor, pageSize, done](const XmlElement &reply, const ImError &error) {
           QStringList all;
           for (const XmlElement &item : reply.firstChild(QStringLiteral("query"), kDiscoItemsNs).childrenNamed(QStringLiteral("item"))) {
               const QString jid = item.attribute(QStringLiteral("jid"));
               all.append(jid.mid(jid.indexOf(QLatin1Char('/')) + 1));
           }
           ImOccupantPage page;
           // The whole list is fetched for each page and cut here, with the cursor as a plain
           // offset; an empty or unreadable one means 0. Of 45 occupants, cursor "20" and size 20
           // give numbers 21 to 40 and the cursor "40", which then gives the last 5 and no cursor.
           // The offset shifts if people come or go between pages.
           const int start = qBound(0, cursor.toInt(), int(all.size()));
           // Only a negative size asks for everybody; a size of 0 gives an empty page.
           const int count = pageSize < 0 ? int(all.size()) : pageSize;
           page.occupants = all.mid(start, count);
           if (start + count < all.size())
               page.cursor = QString::number(start + count);
           answer(done, page, error ? errorOf(reply, Target::Chatroom) : ImError());
       });
}

void XmppImClient::fetchChatrooms(const QString &cursor, int pageSize, ImCompletion<ImChatroomPage> done)
{
    iq(iqOf(QStringLiteral("get"), m_config.roomsDomain(), el(QStringLiteral("query"), kDiscoItemsNs)),
       [cursor, pageSize, done](const XmlElement &reply, const ImError &error) {
           QList<ImChatroom> all;
           for (const XmlElement &item : reply.firstChild(QStringLiteral("query"), kDiscoItemsNs).childrenNamed(QStringLiteral("item"))) {
               const QString jid = item.attribute(QStringLiteral("jid"));
               ImChatroom room;
               room.chatroomId = jid.left(jid.indexOf(QLatin1Char('@')));
               room.subject = item.attribute(QStringLiteral("name"));
               all.append(room);
           }
           ImChatroomPage page;
           const int start = qBound(0, cursor.toInt(), int(all.size()));
           // Here zero asks for everything too, unlike in fetchChatroomOccupants. The cursor is an
           // offset, as it is there.
           const int count = pageSize <= 0 ? int(all.size()) : pageSize;
           page.chatrooms = all.mid(start, count);
           if (start + count < all.size())
               page.cursor = QString::number(start + count);
           answer(done, page, error);
       });
}

ImChatroom XmppImClient::chatroom(const QString &chatroomId) const
{
    // For a room not joined this is an empty one carrying just the id, so the result alone does
    // not tell whether the user is inside.
    ImChatroom room = m_chatrooms.value(chatroomId);
    room.chatroomId = chatroomId;
    return room;
}

// ---- calls: signalling only (propose, proceed, reject, retract, finish)

void XmppImClient::addListener(ImCallListener *listener) { m_callListeners.add(listener); }
void XmppImClient::removeListener(ImCallListener *listener) { m_callListeners.remove(listener); }

// Stores or drops the session before the listeners are told, so one that asks callSession() finds
// the new state. The reason matters only for an ended call; the callers pass Hangup for the other
// changes.
void XmppImClient::setCall(const ImCallSession &session, ImCallEndReason reason)
{
    if (session.status == ImCallStatus::Disconnected) {
        m_calls.remove(session.sessionId);
        // Only calls placed from here have a timer, and an answered one has lost it already, hence
        // the test.
        if (m_callTimers.contains(session.sessionId))
            m_clock.cancelTimer(m_callTimers.take(session.sessionId));
    } else {
        m_calls.insert(session.sessionId, session);
    }
    m_callListeners.notify([&](ImCallListener *l) { l->callSessionStatusChanged(session, reason, {}); });
}

ImCallSession XmppImClient::makeCall(const QString &username, ImCallType type, int timeoutSeconds, ImError *error)
{
    // Refuses an empty name, the own name and names that make no usable address. An empty session
    // is returned, and the reason is given only if the caller passed an error pointer.
    if (!isLoggedIn() || username.isEmpty() || username == m_username || userOf(jidOf(username)).isEmpty()) {
        if (error)
            *error = isLoggedIn() ? ImError(ImErrorCode::InvalidParameter) : notLoggedIn();
        return {};
    }
    ImCallSession session;
    session.sessionId = QUuid::createUuid().toString(QUuid::Id128);
    session.remoteUsername = username;
    session.type = type;
    session.status = ImCallStatus::Connecting;
    XmlElement propose(QStringLiteral("propose"), kJingleMessageNs);
    // The session id doubles as the id of the signalling, so later answers can be matched to this
    // call on both sides.
    propose.setAttribute(QStringLiteral("id"), session.sessionId);
    propose.addChild(el(QStringLiteral("description"), QStringLiteral("urn:xmpp:jingle:apps:rtp:1"))
                         .withAttribute(QStringLiteral("media"), type == ImCallType::Video ? QStringLiteral("video") : QStringLiteral("audio")));
    m_stream->send(el(QStringLiteral("message")).withAttribute(QStringLiteral("to"), jidOf(username)).withAttribute(QStringLiteral("type"), QStringLiteral("chat")).withChild(propose).withChild(el(QStringLiteral("store"), kHintsNs)));
    // Inserted directly instead of through setCall: the caller has the session as the return
    // value, so the listeners hear nothing yet.
    m_calls.insert(session.sessionId, session);
    const QString id = session.sessionId;
    // A timeout below 1 is raised to one second, so 0 gives 1000 ms and 30 gives 30000 ms. The
    // entry is removed first, so that the end of the call does not cancel the timer just running.
    // Ringing does not stop it, only an answer or the end does.
    m_callTimers.insert(id, m_clock.startTimer(qint64(qMax(1, timeoutSeconds)) * 1000, [this, id] {
        m_callTimers.remove(id);
        endCall(id, ImCallEndReason::NoResponse);
    }));
    // The caller hears of the call again when the callee's device rings (Connected).
    if (error)
        *error = {};
    return session;
}

ImError XmppImClient::answerCall(const QString &sessionId)
{
    auto it = m_calls.find(sessionId);
    // An outgoing call, one already accepted and an unknown one are all answered as not found;
    // only a waiting incoming call can be answered.
    if (it == m_calls.end() || !it->isIncoming || it->status == ImCallStatus::Accepted)
        return ImError(ImErrorCode::CallNotFound);
    m_stream->send(el(QStringLiteral("message")).withAttribute(QStringLiteral("to"), jidOf(it->remoteUsername)).withAttribute(QStringLiteral("type"), QStringLiteral("chat"))
                       .withChild(el(QStringLiteral("proceed"), kJingleMessageNs).withAttribute(QStringLiteral("id"), sessionId)));
    // A copy, because the deferred call below runs when the iterator may no longer be valid.
    ImCallSession session = *it;
    session.status = ImCallStatus::Accepted;
    session.startTime = m_clock.nowMs();
    later([this, session] { setCall(session, ImCallEndReason::Hangup); });
    return {};
}

ImError XmppImClient::endCall(const QString &sessionId, ImCallEndReason reason)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return ImError(ImErrorCode::CallNotFound);
    ImCallSession session = *it;
    // Not yet answered: the caller retracts, the callee rejects (busy or declined).
    QString element = QStringLiteral("finish");
    // An accepted call is finished, an unanswered incoming one rejected, an unanswered outgoing
    // one retracted. A call that is ringing at the callee still counts as unanswered.
    if (session.status != ImCallStatus::Accepted)
        element = session.isIncoming ? QStringLiteral("reject") : QStringLiteral("retract");
    XmlElement signal(element, kJingleMessageNs);
    signal.setAttribute(QStringLiteral("id"), sessionId);
    if (element == QLatin1String("reject"))
        signal.addChild(el(QStringLiteral("reason"), QStringLiteral("urn:xmpp:jingle:1"))
                            .withChild(el(reason == ImCallEndReason::Busy ? QStringLiteral("busy") : QStringLiteral("decline"))));
    // Tells the callee that the caller's time ran out. A call the user gives up is retracted
    // without a reason.
    if (element == QLatin1String("retract") && reason == ImCallEndReason::NoResponse)
        signal.addChild(el(QStringLiteral("reason"), QStringLiteral("urn:xmpp:jingle:1")).withChild(el(QStringLiteral("timeout"))));
    m_stream->send(el(QStringLiteral("message")).withAttribute(QStringLiteral("to"), jidOf(session.remoteUsername)).withAttribute(QStringLiteral("type"), QStringLiteral("chat")).withChild(signal));
    session.status = ImCallStatus::Disconnected;
    // Removed at once, so ending it again gives CallNotFound and a new call no longer hears busy.
    // The deferred setCall finds no session to remove but still cancels the timer and tells the
    // listeners.
    m_calls.remove(sessionId);
    later([this, session, reason] { setCall(session, reason); });
    return {};
}

// For an end announced by the other side: nothing is sent back. An id already gone is ignored.
void XmppImClient::endCallLocally(const QString &sessionId, ImCallEndReason reason)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return;
    // Has to be a copy, because setCall removes the entry the iterator points to and goes on using
    // the session.
    ImCallSession session = *it;
    session.status = ImCallStatus::Disconnected;
    setCall(session, reason);
}

// Reads the first call signal in a message and moves the call on accordingly. Messages from the
// user's own account, such as copies from another device, are ignored.
void XmppImClient::onCallSignal(const XmlElement &message)
{
    const QString peer = userOf(message.attribute(QStringLiteral("from")));
    if (peer.isEmpty() || peer == m_username)
        return;
    for (const XmlElement &signal : message.children()) {
        if (signal.namespaceUri() != kJingleMessageNs)
            continue;
        const QString id = signal.attribute(QStringLiteral("id"));
        if (!ImFiles::isSafeId(id))
            return;
        const auto known = m_calls.constFind(id);
        // Every answer must come from the call's own peer.
        if (signal.name() != QLatin1String("propose") && (known == m_calls.constEnd() || known->remoteUsername != peer))
            return;
        if (signal.name() == QLatin1String("propose")) {
            // A repeated proposal and one from a blocked user get no reply, so the caller does not
            // even hear ringing.
            if (known != m_calls.constEnd() || m_blocked.contains(peer))
                return;
            const auto answer = [&](const XmlElement &child) {
                m_stream->send(el(QStringLiteral("message")).withAttribute(QStringLiteral("to"), jidOf(peer))
                                   .withAttribute(QStringLiteral("type"), QStringLiteral("chat")).withChild(child));
            };
            // One call at a time: another caller hears busy.
            if (!m_calls.isEmpty()) {
                answer(el(QStringLiteral("reject"), kJingleMessageNs).withAttribute(QStringLiteral("id"), id)
                           .withChild(el(QStringLiteral("reason"), QStringLiteral("urn:xmpp:jingle:1")).withChild(el(QStringLiteral("busy")))));
                return;
            }
            // The caller hears that this device rings, which turns the call to Connected on that
            // side through the "ringing" branch below.
            answer(el(QStringLiteral("ringing"), kJingleMessageNs).withAttribute(QStringLiteral("id"), id));
            ImCallSession session;
            session.sessionId = id;
            session.remoteUsername = peer;
            session.isIncoming = true;
            session.status = ImCallStatus::Connected;
            // Anything but "video" is taken as a voice call, a missing description included.
            session.type = signal.firstChild(QStringLiteral("description")).attribute(QStringLiteral("media")) == QLatin1String("video")
                ? ImCallType::Video : ImCallType::Voice;
            setCall(session, ImCallEndReason::Hangup);
        } else if (signal.name() == QLatin1String("ringing")) {
            // Only the first device to ring moves the call; the ringing of the callee's other
            // devices finds it already Connected and is ignored.
            if (known->isIncoming || known->status != ImCallStatus::Connecting)
                return;
            // Copied and changed outside the map, since setCall writes the entry that "known"
            // refers to.
            ImCallSession session = *known;
            session.status = ImCallStatus::Connected;
            setCall(session, ImCallEndReason::Hangup);
        } else if (signal.name() == QLatin1String("proceed")) {
            ImCallSession session = *known;
            session.status = ImCallStatus::Accepted;
            session.startTime = m_clock.nowMs();
            // Without this the timer of makeCall would end the running call as unanswered: setCall
            // cancels it only for a call that has ended.
            if (m_callTimers.contains(id))
                m_clock.cancelTimer(m_callTimers.take(id));
            setCall(session, ImCallEndReason::Hangup);
        } else if (signal.name() == QLatin1String("reject")) {
            // A reject without a readable reason counts as a plain refusal.
            const bool busy = signal.firstChild(QStringLiteral("reason")).hasChild(QStringLiteral("busy"));
            endCallLocally(id, busy ? ImCallEndReason::Busy : ImCallEndReason::Reject);
        } else if (signal.name() == QLatin1String("retract")) {
            // The caller gave up before an answer, which on this side is a missed call, whether or
            // not a reason came with it.
            endCallLocally(id, ImCallEndReason::NoResponse);
        } else if (signal.name() == QLatin1String("finish")) {
            endCallLocally(id, ImCallEndReason::HangupByUser);
        }
        // Only the first call signal of a message is handled, and names not listed above are
        // passed over here.
        return;
    }
}

ImError XmppImClient::markCallSession(const QString &sessionId, bool muted)
{
    auto it = m_calls.find(sessionId);
    if (it == m_calls.end())
        return ImError(ImErrorCode::CallNotFound);
    // Merely a mark on the stored session: the other side is not told and the listeners are not
    // notified.
    it->isMuted = muted;
    return {};
}

ImError XmppImClient::processCameraFrame(const QString &sessionId, const QByteArray &frame, int width, int height)
{
    Q_UNUSED(frame);
    Q_UNUSED(width);
    Q_UNUSED(height);
    // No media path: frames are accepted for a live call and go nowhere.
    return m_calls.contains(sessionId) ? ImError() : ImError(ImErrorCode::CallNotFound);
}

// Hands out a copy, so a holder does not see later changes. Ended calls are no longer in m_calls
// and give nullopt.
std::optional<ImCallSession> XmppImClient::callSession(const QString &sessionId) const
{
    const auto it = m_calls.constFind(sessionId);
    if (it == m_calls.constEnd())
        return std::nullopt;
    return *it;
}

// With signalling only there is nothing to measure, so the default values are returned for a known
// and an unknown call alike.
ImCallStatistics XmppImClient::statistics(const QString &sessionId) const
{
    Q_UNUSED(sessionId);
    return {};
}
