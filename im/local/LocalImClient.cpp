/*
 * Client side of a messaging service that lives in the same process. Logins, logoffs and
 * reconnects run inside later(), change the client's state first and then tell the listeners. The
 * service pushes its events into serviceEvent(), which hands them to handleEvent() to update the
 * caches and the user's store before listeners are called. The user name and options persist in a
 * session file and the token in the secure store, from where registerSdk() starts the automatic
 * login. The user name outlives a lost connection, so being logged in needs both a name and a
 * connection.
 */
#include "im/local/LocalImClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/LocalImStore.h"
#include "platform/SecureStore.h"

namespace {

// Starts with a slash because it is appended directly to the data directory.
const char kSessionFile[] = "/session.json";

} // namespace

// The service is held by reference and used again in the destructor, so it must outlive the
// client. A null secureStore selects the process-wide store.
LocalImClient::LocalImClient(LocalImService &service, const QString &dataDir, SecureStore *secureStore)
    : m_service(service)
    , m_dataDir(dataDir)
    , m_secureStore(secureStore)
{
    QDir().mkpath(m_dataDir);
    moveTokenOutOfSessionFile();
    // Loaded before the first saveSession(), which writes m_options as a whole and would otherwise
    // replace the stored options with an empty object.
    m_options = loadSession()["options"].toObject();
}

LocalImClient::~LocalImClient()
{
    *m_alive = false;
    m_service.disconnect(this);
}

std::unique_ptr<ImClient> LocalImClient::createDefault()
{
    return std::make_unique<LocalImClient>(
        LocalImService::shared(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/im/client"));
}

QString LocalImClient::tokenKey()
{
    return QStringLiteral("imSessionToken");
}

SecureStore &LocalImClient::secureStore() const
{
    // Looked up at each use: the process-wide store may be replaced after construction.
    return m_secureStore ? *m_secureStore : SecureStore::shared();
}

QString LocalImClient::sdkVersion() const
{
    return QStringLiteral("embedded-1.0");
}

// ---- session: the last login's user and the options in a file, its token in the secure
// store; both kept for the next launch. Without a lasting secure store the token lives for
// this run only and the next launch starts logged out.

QJsonObject LocalImClient::loadSession() const
{
    QFile file(m_dataDir + QLatin1String(kSessionFile));
    // With no file yet, as at the first launch, the empty object reads as no saved user and no
    // options.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ImJson::parseObject(file.readAll());
}

void LocalImClient::writeSession(const QJsonObject &session) const
{
    QFile file(m_dataDir + QLatin1String(kSessionFile));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(session).toJson());
}

// Brings the file and the secure store in line with the members. With a user, the file gets the
// name and the store gets the token; after the name is cleared, the file keeps the options alone
// and the token is removed. An unchanged token is not written again.
void LocalImClient::saveSession() const
{
    QJsonObject session{{"options", m_options}};
    if (!m_username.isEmpty())
        session["username"] = m_username;
    writeSession(session);
    SecureStore &store = secureStore();
    if (m_username.isEmpty() || m_token.isEmpty())
        store.remove(tokenKey());
    else if (store.value(tokenKey()) != m_token)
        store.setValue(tokenKey(), m_token);
}

// Handles a session file that still holds a token: the token moves to the secure store and the
// file is rewritten without it. Files without that key are left untouched.
void LocalImClient::moveTokenOutOfSessionFile()
{
    QJsonObject session = loadSession();
    if (!session.contains(QLatin1String("token")))
        return;
    // take() also removes the key from the object, so the rewrite below no longer contains the
    // token.
    const QString token = session.take(QLatin1String("token")).toString();
    // The secure store is written before the file, so that an interruption in between does not
    // lose the token from both. A token without a user name cannot be used for a login and is
    // dropped.
    if (!token.isEmpty() && !session["username"].toString().isEmpty())
        secureStore().setValue(tokenKey(), token);
    writeSession(session);
}

// ---- start-up

ImError LocalImClient::registerSdk(const QString &appKey, const QString &apnsCertName, const QVariantMap &options)
{
    if (appKey.isEmpty())
        return ImError(ImErrorCode::InvalidParameter, QStringLiteral("The application key is empty"));
    m_appKey = appKey;
    m_apnsCertName = apnsCertName;
    Q_UNUSED(options);
    // Success is returned without waiting for the automatic login; its outcome reaches the
    // listeners through didAutoLogin and didLogin.
    startAutoLogin();
    return {};
}

// Logs in with the saved name and token. Does nothing when an attempt was already started, a user
// is logged in, the option is off, or either value is missing.
void LocalImClient::startAutoLogin()
{
    if (m_autoLoginStarted || isLoggedIn())
        return;
    const QJsonObject session = loadSession();
    const QString username = session["username"].toString();
    const QString token = secureStore().value(tokenKey());
    if (!isAutoLoginEnabled() || username.isEmpty() || token.isEmpty())
        return;
    // Set after the checks, so a registration that found no saved session does not block a later
    // one from trying.
    m_autoLoginStarted = true;
    // Listeners added in the same turn as the registration hear the whole automatic login.
    later([this, username, token] {
        const QVariantMap info{{"username", username}, {"token", token}};
        notifyChat([&](ImChatListener *l) { l->willAutoLogin(info, {}); });
        // Nested in a second later() call, so that willAutoLogin has reached the listeners before
        // the service is asked.
        later([this, username, token, info] {
            // The name is checked before it goes to the service or into userDir(), where it
            // becomes part of a path.
            ImError error = LocalImService::isValidName(username)
                ? m_service.loginWithToken(username, token, this)
                : ImError(ImErrorCode::UserNotFound);
            // Failures other than the two below, such as an unreachable server, leave the saved
            // session in place for the next launch.
            if (!error) {
                becomeLoggedIn(username, token);
            } else if (error.is(ImErrorCode::AuthenticationFailed) || error.is(ImErrorCode::UserNotFound)) {
                // A token the service no longer knows is useless at the next launch too.
                m_username.clear();
                m_token.clear();
                // With both members empty this removes the name from the file and the token from
                // the secure store; the options stay.
                saveSession();
            }
            // An automatic login is reported twice, as an automatic one and as a login, so
            // listeners that handle didLogin alone hear of it too. On failure both get an empty
            // map.
            notifyChat([&](ImChatListener *l) { l->didAutoLogin(error ? QVariantMap() : info, error); });
            notifyChat([&](ImChatListener *l) { l->didLogin(error ? QVariantMap() : info, error); });
            // Queued events come last, so listeners know about the login before old messages
            // arrive.
            if (!error)
                m_service.deliverOffline(username);
        });
    });
}

// ---- login and logoff

QString LocalImClient::userDir(const QString &username) const
{
    // Separate directories keep the stores of different users on one device apart.
    return m_dataDir + QStringLiteral("/users/") + username;
}

bool LocalImClient::isLoggedIn() const
{
    // After a lost connection the name is still set for reconnect(), so the name alone does not
    // prove a login.
    return m_connected && !m_username.isEmpty();
}

QVariantMap LocalImClient::loginInfo() const
{
    // Depends on the name, not on the connection, so the info is also available while
    // disconnected.
    if (m_username.isEmpty())
        return {};
    return {{"username", m_username}, {"token", m_token}};
}

// The result goes to the completion, which may be empty, and not to didLogin. Queued events are
// delivered after the completion has run.
void LocalImClient::login(const QString &username, const QString &password, ImCompletion<QVariantMap> done)
{
    later([this, username, password, done] {
        ImError error;
        // Checked when the deferred call runs, not when login() is called, so a login that
        // finished in between is noticed.
        if (isLoggedIn())
            error = ImError(ImErrorCode::AlreadyLoggedIn);
        else if (!LocalImService::isValidName(username))
            error = ImError(ImErrorCode::UserNotFound);
        // Filled in by the service; becomeLoggedIn() keeps it for reconnects and the next launch.
        QString token;
        if (!error)
            error = m_service.login(username, password, this, &token);
        if (!error)
            becomeLoggedIn(username, token);
        if (done)
            done(error ? QVariantMap() : loginInfo(), error);
        if (!error)
            m_service.deliverOffline(username);
    });
}

// Common end of a password login and an automatic one. The order matters: the members are set
// before saveSession() writes them and before refreshFromService() asks for this user's data, and
// the listeners come last so that they see the finished state.
void LocalImClient::becomeLoggedIn(const QString &username, const QString &token)
{
    // An open store is kept when the same user logs in again; a different user gets a store in
    // another directory.
    if (m_username != username || !m_store)
        m_store = std::make_unique<LocalImStore>(userDir(username));
    m_username = username;
    m_token = token;
    m_connected = true;
    saveSession();
    refreshFromService();
    notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Connected); });
}

// Replaces the cached lists with the service's current ones. It needs m_username to be set.
void LocalImClient::refreshFromService()
{
    m_groups.clear();
    for (const ImGroup &group : m_service.groupsOf(m_username))
        m_groups.append(group);
    // With automatic fetching off, the buddy list keeps whatever it held.
    if (isAutoFetchBuddyList())
        m_buddies = m_service.buddiesOf(m_username);
    m_blocked = m_service.blockedOf(m_username);
    m_robots = m_service.robots();
}

// Drops what belongs to the user but keeps the options and the registration.
void LocalImClient::becomeLoggedOut()
{
    m_username.clear();
    m_token.clear();
    m_connected = false;
    m_store.reset();
    m_groups.clear();
    m_buddies.clear();
    m_blocked.clear();
    m_chatrooms.clear();
    m_calls.clear();
    // Must follow the clearing above: the empty name is what makes saveSession() forget the user
    // and the token.
    saveSession();
}

void LocalImClient::logoff(bool unbindDeviceToken, ImDone done)
{
    Q_UNUSED(unbindDeviceToken);
    later([this, done] {
        // Without a user the service is not asked. The completion then gets UserNotLoggedIn,
        // although the local state is still cleared below.
        ImError error = m_username.isEmpty() ? ImError(ImErrorCode::UserNotLoggedIn)
                                             : m_service.logoff(m_username, this);
        // Not logged in on the service (1002) leaves this device logged off as well.
        if (!error || error.is(ImErrorCode::UserNotLoggedIn)) {
            // Remembered because becomeLoggedOut() resets the flag. If the connection was already
            // lost, listeners are not told Disconnected again.
            const bool wasConnected = m_connected;
            becomeLoggedOut();
            if (wasConnected)
                notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
        }
        if (done)
            done(error);
    });
}

// Treats the connection as lost, tells the listeners, then logs in again with the kept name and
// token in a deferred step.
void LocalImClient::reconnect()
{
    m_connected = false;
    m_calls.clear();
    notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
    notifyChat([](ImChatListener *l) { l->willAutoReconnect(); });
    later([this] {
        // By the time this runs, a logoff may have cleared the user or a login may have connected
        // again; either makes the attempt pointless.
        if (m_username.isEmpty() || m_connected)
            return;
        const ImError error = m_service.loginWithToken(m_username, m_token, this);
        if (!error) {
            // becomeLoggedIn() is not needed: user, token and store are unchanged, so there is
            // nothing to save or open.
            m_connected = true;
            refreshFromService();
            notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Connected); });
        }
        // Reported for success and failure alike. After a failure the name and token stay in
        // memory.
        notifyChat([&](ImChatListener *l) { l->didAutoReconnectFinished(error); });
        if (!error)
            m_service.deliverOffline(m_username);
    });
}

// ---- events of the service

void LocalImClient::serviceEvent(const QString &kind, const QJsonObject &payload)
{
    // An "offline" event wraps a list of queued events. They are handled in their stored order,
    // except that messages are gathered and passed on together after the rest, so listeners can
    // treat them as one batch.
    if (kind == QLatin1String("offline")) {
        QList<ImMessage> batch;
        for (const auto &v : payload["events"].toArray()) {
            const QJsonObject event = v.toObject();
            handleEvent(event["kind"].toString(), event["payload"].toObject(), &batch);
        }
        handleMessages(batch, true);
        return;
    }
    handleEvent(kind, payload, nullptr);
}

// A null offlineBatch means a live event, whose message is handled at once; otherwise messages are
// appended to the batch. Kinds without a branch here are ignored.
void LocalImClient::handleEvent(const QString &kind, const QJsonObject &payload, QList<ImMessage> *offlineBatch)
{
    const QString from = payload["from"].toString();
    if (kind == QLatin1String("message")) {
        const ImMessage message = ImJson::toMessage(payload);
        if (offlineBatch)
            offlineBatch->append(message);
        else
            handleMessages({message}, false);
    } else if (kind == QLatin1String("ack")) {
        const QString id = payload["id"].toString();
        // A receipt for a message that this user's store does not hold is dropped without a
        // callback.
        if (m_store && m_store->hasMessage(id)) {
            m_store->setReadAcked(id);
            notifyChat([&](ImChatListener *l) { l->didReceiveHasReadResponse(id, from); });
        }
    } else if (kind == QLatin1String("loginElsewhere") || kind == QLatin1String("removedFromServer")) {
        // The session was ended by the service. The name, token and store stay, yet isLoggedIn()
        // turns false through this flag. No reconnect is started here, unlike for
        // "connectionLost".
        m_connected = false;
        m_calls.clear();
        notifyChat([](ImChatListener *l) { l->didConnectionStateChanged(ImConnectionState::Disconnected); });
        if (kind == QLatin1String("loginElsewhere"))
            notifyChat([](ImChatListener *l) { l->didLoginFromOtherDevice(); });
        else
            notifyChat([](ImChatListener *l) { l->didRemovedFromServer(); });
    } else if (kind == QLatin1String("connectionLost")) {
        reconnect();
    } else if (kind == QLatin1String("buddyRequest")) {
        const QString text = payload["message"].toString();
        notifyChat([&](ImChatListener *l) { l->didReceiveBuddyRequest(from, text); });
    } else if (kind == QLatin1String("buddyAccepted") || kind == QLatin1String("buddyRemoved")) {
        const bool added = kind == QLatin1String("buddyAccepted");
        // Fetched again before the callbacks, so didUpdateBuddyList gets the list with the change
        // applied.
        m_buddies = m_service.buddiesOf(m_username);
        if (added)
            notifyChat([&](ImChatListener *l) { l->didAcceptedByBuddy(from); });
        else
            notifyChat([&](ImChatListener *l) { l->didRemovedByBuddy(from); });
        notifyChat([&](ImChatListener *l) { l->didUpdateBuddyList(m_buddies, {from}, added); });
    } else if (kind == QLatin1String("buddyRejected")) {
        notifyChat([&](ImChatListener *l) { l->didRejectedByBuddy(from); });
    } else if (kind == QLatin1String("groupInvited")) {
        const ImGroup group = withLocalFlags(ImJson::toGroup(payload["group"].toObject()));
        updateGroupCache(group);
        notifyChat([&](ImChatListener *l) {
            l->didReceiveGroupInvitationFrom(group.groupId, payload["inviter"].toString(),
                                             payload["message"].toString());
        });
        // No answer is asked for: the invitation is reported and directly afterwards its
        // acceptance and the changed list.
        notifyChat([&](ImChatListener *l) { l->didAcceptInvitationFromGroup(group, {}); });
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    } else if (kind == QLatin1String("groupApply")) {
        notifyChat([&](ImChatListener *l) {
            l->didReceiveApplyToJoinGroup(payload["groupId"].toString(), payload["groupName"].toString(),
                                          payload["applicant"].toString(), payload["reason"].toString(), {});
        });
    } else if (kind == QLatin1String("groupApplyAccepted")) {
        // The payload is read for an id and a name alone, so the new group's full data comes from
        // fetching the lists again.
        refreshFromService();
        notifyChat([&](ImChatListener *l) {
            l->didReceiveAcceptApplyToJoinGroup(payload["groupId"].toString(), payload["groupName"].toString());
        });
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    } else if (kind == QLatin1String("groupApplyRejected")) {
        notifyChat([&](ImChatListener *l) {
            l->didReceiveRejectApplyToJoinGroup(payload["groupId"].toString(), payload["groupName"].toString(),
                                                payload["reason"].toString(), {});
        });
    } else if (kind == QLatin1String("groupLeft")) {
        const ImGroup group = withLocalFlags(ImJson::toGroup(payload["group"].toObject()));
        // Forced into the known reasons before the cast; 5 would become 2, Destroyed.
        const auto reason = ImLeaveReason(qBound(0, payload["reason"].toInt(), 2));
        // Removed before the listeners run, so the group is already out of the cache when they are
        // called.
        m_groups.removeIf([&](const ImGroup &g) { return g.groupId == group.groupId; });
        if (isDeleteConversationWhenLeaveGroup())
            removeConversation(group.groupId, true, true);
        notifyChat([&](ImChatListener *l) { l->didLeaveGroup(group, reason, {}); });
        notifyChat([&](ImChatListener *l) { l->didUpdateGroupList(groupList(), {}); });
    } else if (kind == QLatin1String("groupUpdated")) {
        const ImGroup group = withLocalFlags(ImJson::toGroup(payload["group"].toObject()));
        updateGroupCache(group);
        notifyChat([&](ImChatListener *l) { l->groupDidUpdateInfo(group, {}); });
    } else if (kind.startsWith(QLatin1String("chatroom"))) {
        // The room kinds share this parsing. Being kicked concerns this user and removes the room
        // from the joined ones; the other two report another occupant and leave m_chatrooms as it
        // is.
        const ImChatroom room = ImJson::toChatroom(payload["room"].toObject());
        const QString user = payload["user"].toString();
        if (kind == QLatin1String("chatroomKicked")) {
            m_chatrooms.remove(room.chatroomId);
            const auto reason = ImLeaveReason(qBound(0, payload["reason"].toInt(), 2));
            notifyChat([&](ImChatListener *l) { l->beKickedOutFromChatroom(room, reason); });
        } else if (kind == QLatin1String("chatroomJoined")) {
            notifyChat([&](ImChatListener *l) { l->chatroomOccupantDidJoin(room, user); });
        } else if (kind == QLatin1String("chatroomLeft")) {
            notifyChat([&](ImChatListener *l) { l->chatroomOccupantDidLeave(room, user); });
        }
    } else if (kind == QLatin1String("call")) {
        // The session is rebuilt from the payload for each status change. Muting and start time
        // are not read from the payload, so they are carried over from the known session.
        ImCallSession session;
        session.sessionId = payload["id"].toString();
        session.remoteUsername = payload["remote"].toString();
        session.type = ImCallType(qBound(0, payload["type"].toInt(), 1));
        session.status = ImCallStatus(payload["status"].toInt());
        session.isIncoming = payload["incoming"].toBool();
        // The values are copied before the map is changed below, as insert() and remove() can
        // invalidate the iterator.
        const auto known = m_calls.constFind(session.sessionId);
        if (known != m_calls.constEnd()) {
            session.isMuted = known->isMuted;
            session.startTime = known->startTime;
        }
        // Status 5 is still ringing and keeps a start time of 0; 6 stamps it. The service's clock
        // is used so that a manually driven clock controls it too.
        if (session.status == ImCallStatus::Accepted)
            session.startTime = m_service.clock().nowMs();
        // An ended call leaves the map, but the listeners still get the local copy with its start
        // time.
        if (session.status == ImCallStatus::Disconnected)
            m_calls.remove(session.sessionId);
        else
            m_calls.insert(session.sessionId, session);
        // A payload without a reason reads as 0, Hangup, also for changes that do not end the
        // call, so the reason is meaningful together with Disconnected.
        const auto reason = ImCallEndReason(payload["reason"].toInt());
        m_callListeners.notify([&](ImCallListener *l) { l->callSessionStatusChanged(session, reason, {}); });
    }
}

// Reads the same clock that stamps the start of calls, so both kinds of times can be compared.
qint64 LocalImClient::storeTimeMs()
{
    return m_service.clock().nowMs();
}
