/*
 * Runs a messaging service inside the process: accounts, groups, chat rooms, presence and message
 * delivery. The maps in memory are the working state; load fills them from the SQLite table
 * "state" at construction, and methods that change a stored object write its row again afterwards.
 * A login ties a user name to an endpoint through attach, and dropPresence undoes that.
 * submitMessage checks the sender and the target, copies attachments into the service's own
 * directory and hands a payload to push. push queues the event for an online user or puts it into
 * the table "inbox", from which deliverOffline later sends it as one batch.
 */
#include "im/local/LocalImService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include "im/ImClock.h"
#include "im/local/ImJson.h"
#include "im/local/ImSqlDatabase.h"
#include "im/local/LocalImSeed.h"

namespace {

QString filesDir(const QString &dataDir)
{
    return dataDir + QStringLiteral("/files");
}

// Tokens are long random values: a fast hash keeps them out of the file all the same.
QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// A null clock selects the system clock. A clock passed in is not owned and must outlive the
// service, because the destructor still cancels timers on it.
LocalImService::LocalImService(const QString &dataDir, ImClock *clock)
    : m_dataDir(dataDir)
    , m_clock(clock ? clock : &ImClock::system())
{
    // Also creates dataDir itself, which must exist before SQLite can create the database file in
    // it.
    QDir().mkpath(filesDir(m_dataDir));
    m_db = std::make_unique<ImSqlDatabase>(m_dataDir + QStringLiteral("/service.sqlite"));
    // Removed and replaced rows are zeroed, so a replaced password leaves no copy behind.
    m_db->exec(QStringLiteral("PRAGMA secure_delete=ON"));
    // One transaction for the schema: a first start writes it in one go.
    m_db->transaction();
    // One row per object: kind is "account", "group" or "chatroom", and json holds the whole
    // object, so a new field needs no change to the table.
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS state (kind TEXT NOT NULL, id TEXT NOT NULL, "
                              "json TEXT NOT NULL, PRIMARY KEY (kind, id))"));
    // AUTOINCREMENT never hands out a used number again, so seq gives the order of arrival even
    // after delivered rows are deleted.
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS inbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "recipient TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL)"));
    m_db->commit();
    load();
}

LocalImService::~LocalImService()
{
    *m_alive = false;
    // The clock can outlive the service and would still fire these timers. A timer of 0 means the
    // call has none running.
    for (const Call &call : std::as_const(m_calls)) {
        if (call.timer)
            m_clock->cancelTimer(call.timer);
    }
}

LocalImService &LocalImService::shared()
{
    // Never destroyed, like the shared client that talks to it. The back end owns the
    // accounts, so a user id becomes an account at its first login.
    static LocalImService *service = [] {
        auto *created = new LocalImService(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                           + QStringLiteral("/im/service"));
        created->setAutoRegister(true);
        created->setBackEndOwnsPasswords(true);
        // Nobody is online at this point, so the robots' greetings go to the inbox and wait until
        // deliverOffline runs for the user.
        LocalImSeed::seedSampleData(*created);
        return created;
    }();
    return *service;
}

bool LocalImService::isValidName(const QString &name)
{
    // The first character may not be a dot, and up to 63 more may follow: "a.b" passes, ".a" and
    // an empty name do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_@-][A-Za-z0-9_.@-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

// Rebuilds the maps from the stored rows; a row of an unknown kind is ignored. Presence, calls,
// chat room members and robot answers are not stored, so they start out empty.
void LocalImService::load()
{
    for (const QVariantList &row : m_db->select(QStringLiteral("SELECT kind, id, json FROM state"))) {
        const QString kind = row.value(0).toString();
        const QString id = row.value(1).toString();
        const QJsonObject o = ImJson::parseObject(row.value(2).toByteArray());
        if (kind == QLatin1String("account")) {
            Account a;
            a.passwordHash = o["passwordHash"].toString();
            // Rows written before hashing: kept until the next login replaces them.
            a.legacyPassword = o["password"].toString();
            a.tokenHash = o["tokenHash"].toString();
            // A row may still hold the token itself. Its digest is taken here so that
            // loginWithToken keeps accepting it, and the next saveAccount writes the digest alone.
            if (a.tokenHash.isEmpty() && !o["token"].toString().isEmpty())
                a.tokenHash = tokenDigest(o["token"].toString());
            a.buddies = ImJson::toStrings(o["buddies"].toArray());
            a.blocked = ImJson::toStrings(o["blocked"].toArray());
            a.buddyRequests = ImJson::toStrings(o["requests"].toArray());
            a.isRobot = o["robot"].toBool();
            a.nickname = o["nickname"].toString();
            m_accounts.insert(id, a);
        } else if (kind == QLatin1String("group")) {
            GroupState s;
            s.group = ImJson::toGroup(o["group"].toObject());
            s.blockedBy = ImJson::toStrings(o["blockedBy"].toArray());
            for (const auto &v : o["pending"].toArray()) {
                const QJsonObject p = v.toObject();
                // Only the applicant and the reason are stored. The id and subject come from the
                // group, so a request shows the subject the group has now.
                s.pending.append({id, s.group.subject, p["applicant"].toString(), p["reason"].toString()});
            }
            // The id inside the JSON must agree with the row's key, which leaves out a row whose
            // JSON could not be read.
            if (s.group.groupId == id) {
                m_groups.insert(id, s);
                // The counter has no row of its own and is recovered from the ids in use: a stored
                // group 41 makes the next id at least 42.
                m_nextGroupId = qMax(m_nextGroupId, id.toLongLong() + 1);
            }
        } else if (kind == QLatin1String("chatroom")) {
            m_chatrooms.insert(id, ImJson::toChatroom(o));
        }
    }
}

// Replaces the account's row with its present state in memory. Call it after the change; an
// unknown name writes nothing.
void LocalImService::saveAccount(const QString &username)
{
    const Account *a = account(username);
    if (!a)
        return;
    QJsonObject o{{"passwordHash", a->passwordHash},
                  {"tokenHash", a->tokenHash},
                  {"buddies", ImJson::fromStrings(a->buddies)},
                  {"blocked", ImJson::fromStrings(a->blocked)},
                  {"requests", ImJson::fromStrings(a->buddyRequests)},
                  {"robot", a->isRobot},
                  {"nickname", a->nickname}};
    // Kept until setPassword clears it. Without this line, saving a mere change of nickname would
    // lose the only password of an account that has no hash yet.
    if (!a->legacyPassword.isEmpty())
        o["password"] = a->legacyPassword;
    m_db->exec(QStringLiteral("INSERT OR REPLACE INTO state (kind, id, json) VALUES ('account', ?, ?)"),
               {username, ImJson::toText(o)});
}

// Makes the row follow m_groups: a group that is no longer in the map loses its row. To delete a
// group, take it out of the map first and then call this.
void LocalImService::saveGroup(const QString &groupId)
{
    auto it = m_groups.find(groupId);
    if (it == m_groups.end()) {
        m_db->exec(QStringLiteral("DELETE FROM state WHERE kind = 'group' AND id = ?"), {groupId});
        return;
    }
    QJsonArray pending;
    for (const auto &p : it->pending)
        pending.append(QJsonObject{{"applicant", p.applicant}, {"reason", p.reason}});
    const QJsonObject o{{"group", ImJson::fromGroup(it->group)},
                        {"blockedBy", ImJson::fromStrings(it->blockedBy)},
                        {"pending", pending}};
    m_db->exec(QStringLiteral("INSERT OR REPLACE INTO state (kind, id, json) VALUES ('group', ?, ?)"),
               {groupId, ImJson::toText(o)});
}

// ---- administration

ImError LocalImService::registerUser(const QString &username, const QString &password)
{
    if (!isValidName(username) || password.isEmpty())
        return ImError(ImErrorCode::InvalidParameter);
    if (m_accounts.contains(username))
        return ImError(ImErrorCode::UserAlreadyExists);
    // The subscript creates the account, so the checks have to come first; otherwise a refused
    // name would leave an empty account in the map.
    setPassword(m_accounts[username], password);
    saveAccount(username);
    return {};
}

ImError LocalImService::changePassword(const QString &username, const QString &password)
{
    Account *a = account(username);
    // Robots have no password login, so they are reported as unknown, just as login does.
    if (!a || a->isRobot)
        return ImError(ImErrorCode::UserNotFound);
    if (password.isEmpty())
        return ImError(ImErrorCode::InvalidParameter);
    // Must be read before setPassword clears the field. Scrubbing rewrites the whole database
    // file, so it is done only when a plain password was stored.
    const bool hadLegacy = !a->legacyPassword.isEmpty();
    setPassword(*a, password);
    saveAccount(username);
    if (hadLegacy)
        scrubFreedSpace();
    return {};
}

// The hash decides whenever there is one; the legacy password counts only without it. An account
// with neither matches no password at all.
bool LocalImService::passwordMatches(const Account &a, const QString &password) const
{
    if (!a.passwordHash.isEmpty())
        return PasswordHash::verify(password, a.passwordHash);
    return !a.legacyPassword.isEmpty() && PasswordHash::equalInConstantTime(password, a.legacyPassword);
}

// Changes memory only; the caller has to follow with saveAccount.
void LocalImService::setPassword(Account &a, const QString &password) const
{
    a.passwordHash = m_passwordHash.hash(password);
    a.legacyPassword.clear();
}

// SQLite refuses VACUUM inside a transaction, so call this with none open.
void LocalImService::scrubFreedSpace()
{
    // Old versions of the file left earlier rows in free pages and in the log.
    m_db->exec(QStringLiteral("VACUUM"));
    // Comes second because in WAL mode VACUUM itself writes to the log. The checkpoint moves those
    // pages into the main file and cuts the log to zero length.
    m_db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool LocalImService::hasUser(const QString &username) const
{
    return m_accounts.contains(username);
}

void LocalImService::registerRobot(const QString &username, const QString &nickname, RobotAnswer answer)
{
    if (!isValidName(username))
        return;
    // Creates the account or turns an existing one into a robot, keeping its other fields. From
    // then on login and changePassword refuse the name.
    Account &a = m_accounts[username];
    a.isRobot = true;
    a.nickname = nickname;
    saveAccount(username);
    // Held in memory only, so after a restart a robot stays silent until it is registered again.
    // Without a function it echoes the text it receives.
    m_robotAnswers[username] = answer ? std::move(answer) : [](const QString &text) { return LocalRobotReply(text); };
}

QString LocalImService::insertGroup(const ImGroup &group)
{
    GroupState state;
    state.group = group;
    // Overrides the caller's id. The bans are emptied and isPublic is derived from the style, so
    // those two fields of the argument have no effect either.
    state.group.groupId = QString::number(m_nextGroupId++);
    state.group.bans.clear();
    state.group.isPublic = group.setting.style == ImGroupStyle::PublicJoinNeedApproval
        || group.setting.style == ImGroupStyle::PublicOpenJoin;
    // submitMessage accepts group messages from occupants only, so the owner must be one: owner
    // "7" with occupants {"8"} becomes {"7", "8"}. An owner already listed keeps his place.
    if (!state.group.owner.isEmpty() && !state.group.occupants.contains(state.group.owner))
        state.group.occupants.prepend(state.group.owner);
    m_groups.insert(state.group.groupId, state);
    saveGroup(state.group.groupId);
    return state.group.groupId;
}

ImError LocalImService::createChatroom(const ImChatroom &room)
{
    if (!isValidName(room.chatroomId))
        return ImError(ImErrorCode::InvalidParameter);
    // An id already in use is overwritten, while its members, held in m_chatroomMembers, stay in
    // the room.
    m_chatrooms[room.chatroomId] = room;
    m_db->exec(QStringLiteral("INSERT OR REPLACE INTO state (kind, id, json) VALUES ('chatroom', ?, ?)"),
               {room.chatroomId, ImJson::toText(ImJson::fromChatroom(room))});
    return {};
}

void LocalImService::destroyChatroom(const QString &chatroomId)
{
    if (!m_chatrooms.contains(chatroomId))
        return;
    // The room and its members leave the maps but live on as copies, because the event must still
    // carry the room and reach the members. The final false keeps it out of the inbox: news of a
    // closed room is of no use at a later login.
    const ImChatroom room = m_chatrooms.take(chatroomId);
    for (const QString &member : m_chatroomMembers.take(chatroomId))
        push(member, QStringLiteral("chatroomKicked"),
             {{"room", ImJson::fromChatroom(room)}, {"reason", int(ImLeaveReason::Destroyed)}}, false);
    m_db->exec(QStringLiteral("DELETE FROM state WHERE kind = 'chatroom' AND id = ?"), {chatroomId});
}

void LocalImService::kickFromChatroom(const QString &chatroomId, const QString &username)
{
    QStringList &members = m_chatroomMembers[chatroomId];
    // removeAll returns how many entries it removed; 0 means the user was not in the room and gets
    // no event.
    if (!members.removeAll(username))
        return;
    push(username, QStringLiteral("chatroomKicked"),
         {{"room", ImJson::fromChatroom(m_chatrooms.value(chatroomId))}, {"reason", int(ImLeaveReason::BeRemoved)}},
         false);
}

void LocalImService::removeUserFromServer(const QString &username)
{
    if (!m_accounts.contains(username))
        return;
    // The endpoint is fetched before dropPresence clears the entry. That is also why postTo is
    // used: push looks the user up in m_online and would no longer find him.
    if (LocalImEndpoint *endpoint = m_online.value(username)) {
        dropPresence(username);
        postTo(endpoint, QStringLiteral("removedFromServer"), {});
    }
    m_accounts.remove(username);
    m_db->exec(QStringLiteral("DELETE FROM state WHERE kind = 'account' AND id = ?"), {username});
    // Otherwise a later account of the same name would receive the events meant for this one.
    m_db->exec(QStringLiteral("DELETE FROM inbox WHERE recipient = ?"), {username});
}

// Imitates a lost connection. The token hash stays, unlike after logoff, so the client can come
// back with loginWithToken.
void LocalImService::interruptConnection(const QString &username)
{
    LocalImEndpoint *endpoint = m_online.value(username);
    if (!endpoint)
        return;
    dropPresence(username);
    postTo(endpoint, QStringLiteral("connectionLost"), {});
}

// Faults queue up per operation and are used in order: times = 3 makes the next three calls of
// that operation fail, and 0 or less adds nothing.
void LocalImService::injectFault(ImFault operation, ImErrorCode code, int times)
{
    for (int i = 0; i < times; ++i)
        m_faults[int(operation)].append(code);
}

// Uses up one fault for each call, so ask once per operation. The default ImError returned for an
// empty queue tests as false, meaning no error.
ImError LocalImService::takeFault(ImFault operation)
{
    auto it = m_faults.find(int(operation));
    if (it == m_faults.end() || it->isEmpty())
        return {};
    return ImError(it->takeFirst());
}

// The pointer leads into m_accounts, and adding or removing an account may invalidate it. Look the
// account up again after such a change.
LocalImService::Account *LocalImService::account(const QString &username)
{
    auto it = m_accounts.find(username);
    return it == m_accounts.end() ? nullptr : &*it;
}

const LocalImService::Account *LocalImService::account(const QString &username) const
{
    auto it = m_accounts.constFind(username);
    return it == m_accounts.constEnd() ? nullptr : &*it;
}

// Lets a message reach a user who has never logged in, if auto-registration is on. The new account
// has no password; login takes the first one offered.
bool LocalImService::ensureAccount(const QString &username)
{
    if (m_accounts.contains(username))
        return true;
    if (!m_autoRegister || !isValidName(username))
        return false;
    m_accounts.insert(username, Account());
    saveAccount(username);
    return true;
}

// ---- delivery

void LocalImService::postTo(LocalImEndpoint *endpoint, const QString &kind, const QJsonObject &payload)
{
    // The lambda runs later from the event loop, when the service or the endpoint may be gone. The
    // service is checked first because m_endpoints belongs to it.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, endpoint, kind, payload] {
            if (alive.lock() && m_endpoints.contains(endpoint))
                endpoint->serviceEvent(kind, payload);
        },
        Qt::QueuedConnection);
}

void LocalImService::push(const QString &username, const QString &kind, const QJsonObject &payload, bool keepOffline)
{
    LocalImEndpoint *endpoint = m_online.value(username);
    // An offline user's event is stored at once or, without keepOffline, dropped.
    if (!endpoint) {
        if (keepOffline)
            storeOffline(username, kind, payload);
        return;
    }
    // Queued even for an online user, so serviceEvent runs after the current call has finished and
    // cannot re-enter the service halfway through a change.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive, endpoint, username, kind, payload, keepOffline] {
            if (!alive.lock())
                return;
            // The user may have gone offline since: then the event waits for the next login.
            if (m_online.value(username) == endpoint && m_endpoints.contains(endpoint))
                endpoint->serviceEvent(kind, payload);
            else if (keepOffline)
                storeOffline(username, kind, payload);
        },
        Qt::QueuedConnection);
}

void LocalImService::storeOffline(const QString &username, const QString &kind, const QJsonObject &payload)
{
    // A batch from deliverOffline that missed its receiver is split up again: three events become
    // three rows in the same order. Stored whole, it would end up as a batch inside the next
    // batch.
    if (kind == QLatin1String("offline")) {
        for (const auto &v : payload["events"].toArray()) {
            const QJsonObject e = v.toObject();
            storeOffline(username, e["kind"].toString(), e["payload"].toObject());
        }
        return;
    }
    m_db->exec(QStringLiteral("INSERT INTO inbox (recipient, kind, payload) VALUES (?, ?, ?)"),
               {username, kind, ImJson::toText(payload)});
}

void LocalImService::deliverOffline(const QString &username)
{
    const auto rows = m_db->select(
        QStringLiteral("SELECT seq, kind, payload FROM inbox WHERE recipient = ? ORDER BY seq"), {username});
    QJsonArray events;
    for (const QVariantList &row : rows) {
        events.append(QJsonObject{{"kind", row.value(1).toString()},
                                  {"payload", ImJson::parseObject(row.value(2).toByteArray())}});
    }
    // The rows go before the batch has arrived; if the user is gone by then, storeOffline puts the
    // events back. The bound on seq limits the deletion to rows that were read.
    if (!rows.isEmpty()) {
        m_db->exec(QStringLiteral("DELETE FROM inbox WHERE recipient = ? AND seq <= ?"),
                   {username, rows.last().value(0)});
    }
    // Sent even when nothing was waiting, so the receiver can tell that the inbox has been
    // handled.
    push(username, QStringLiteral("offline"), {{"events", events}});
}

// ---- session

void LocalImService::attach(const QString &username, LocalImEndpoint *endpoint)
{
    // A user has one endpoint at a time. A second login ends the presence of the first, with its
    // rooms and calls, and then tells it. The old endpoint stays in m_endpoints, without which
    // postTo would drop the notice. Attaching the same endpoint again leaves rooms and calls
    // alone.
    LocalImEndpoint *previous = m_online.value(username);
    if (previous && previous != endpoint) {
        dropPresence(username);
        postTo(previous, QStringLiteral("loginElsewhere"), {});
    }
    m_online.insert(username, endpoint);
    m_endpoints.insert(endpoint);
}

// Ends what depends on being online: the entry in m_online, chat room memberships and calls. The
// account, its token and the entry in m_endpoints remain, so postTo can still reach the endpoint
// afterwards.
void LocalImService::dropPresence(const QString &username)
{
    m_online.remove(username);
    for (auto it = m_chatroomMembers.begin(); it != m_chatroomMembers.end(); ++it)
        it->removeAll(username);
    // A copy, so finishCall is free to take the call out of m_calls during the loop.
    const auto calls = m_calls.values();
    for (const Call &call : calls) {
        if (call.caller == username || call.callee == username)
            finishCall(call.id, ImCallEndReason::Hangup);
    }
}

ImError LocalImService::login(const QString &username, const QString &password, LocalImEndpoint *endpoint,
                              QString *token)
{
    // Tested before anything else, so an injected fault leaves accounts and presence as they were.
    if (ImError fault = takeFault(ImFault::Login))
        return fault;
    if (!isValidName(username))
        return ImError(ImErrorCode::UserNotFound);
    Account *a = account(username);
    if (!a && m_autoRegister && ensureAccount(username))
        a = account(username);
    if (!a || a->isRobot)
        return ImError(ImErrorCode::UserNotFound);
    if (password.isEmpty())
        return ImError(ImErrorCode::AuthenticationFailed);
    const bool matches = passwordMatches(*a, password);
    // A password that does not match is adopted in two cases: the account has none yet and
    // auto-registration is on, or the back end owns the passwords and the stored one just follows.
    // Without the second setting, a new account that first logs in with "abc" keeps it, and "xyz"
    // is refused later.
    const bool takeNew = !matches && ((!hasPassword(*a) && m_autoRegister) || m_backEndOwnsPasswords);
    if (!matches && !takeNew)
        return ImError(ImErrorCode::AuthenticationFailed);
    const bool hadLegacy = !a->legacyPassword.isEmpty();
    // The plain password is at hand only during a login, so this is the place to renew a hash made
    // with outdated settings.
    if (takeNew || m_passwordHash.needsRehash(a->passwordHash))
        setPassword(*a, password);
    // Only the digest is kept, so the caller's copy is the sole one. A new login overwrites the
    // digest, and the token of the previous login stops working.
    const QString newToken = QUuid::createUuid().toString(QUuid::Id128);
    a->tokenHash = tokenDigest(newToken);
    saveAccount(username);
    if (hadLegacy)
        scrubFreedSpace();
    if (token)
        *token = newToken;
    // Last on purpose: a failed login must not push out the endpoint that is already online.
    attach(username, endpoint);
    return {};
}

ImError LocalImService::loginWithToken(const QString &username, const QString &token, LocalImEndpoint *endpoint)
{
    if (ImError fault = takeFault(ImFault::Login))
        return fault;
    const Account *a = account(username);
    if (!a)
        return ImError(ImErrorCode::UserNotFound);
    // An empty hash means no token is in force, as after logoff. Success does not renew the token;
    // it stays good until a password login replaces it or logoff clears it.
    if (token.isEmpty() || a->tokenHash.isEmpty()
        || !PasswordHash::equalInConstantTime(tokenDigest(token), a->tokenHash))
        return ImError(ImErrorCode::AuthenticationFailed);
    attach(username, endpoint);
    return {};
}

ImError LocalImService::logoff(const QString &username, LocalImEndpoint *endpoint)
{
    // True only for the endpoint that holds the user now, so a device replaced by a later login
    // cannot log off its successor.
    const bool online = !username.isEmpty() && m_online.value(username) == endpoint;
    if (ImError fault = takeFault(ImFault::Logoff)) {
        // "Not logged in" means the service has already let the user go.
        if (fault.is(ImErrorCode::UserNotLoggedIn) && online)
            dropPresence(username);
        return fault;
    }
    if (!online)
        return ImError(ImErrorCode::UserNotLoggedIn);
    dropPresence(username);
    if (Account *a = account(username)) {
        // Makes loginWithToken fail from here on; the next login needs the password.
        a->tokenHash.clear();
        saveAccount(username);
    }
    return {};
}

void LocalImService::disconnect(LocalImEndpoint *endpoint)
{
    // An endpoint has to be disconnected before it is destroyed: lambdas still queued by postTo
    // and push look it up here and skip it once it is gone.
    m_endpoints.remove(endpoint);
    // Searches by value and gives an empty name for an endpoint that is not logged in. The token
    // is kept, so the user can return with it.
    const QString username = m_online.key(endpoint);
    if (!username.isEmpty())
        dropPresence(username);
}

bool LocalImService::isOnline(const QString &username) const
{
    return m_online.contains(username);
}

// ---- messages

ImError LocalImService::storeAttachments(ImMessage &message)
{
    // Copies each attachment from the sender's localPath into the files directory. The name under
    // which it is stored becomes remoteKey, which receivers later pass to fetchFile.
    for (int i = 0; i < message.bodies.size(); ++i) {
        ImMessageBody &body = message.bodies[i];
        if (!body.hasAttachment())
            continue;
        if (!QFileInfo(body.localPath).isFile())
            return ImError(ImErrorCode::InvalidParameter, QStringLiteral("Attachment file is missing"));
        body.remoteKey = ImFiles::attachmentFileName(message.messageId, body.type, i);
        const QString stored = filesDir(m_dataDir) + QLatin1Char('/') + body.remoteKey;
        if (!ImFiles::copyReplacing(body.localPath, stored))
            return ImError(ImErrorCode::General, QStringLiteral("Attachment could not be stored"));
        // Measured on the stored copy, replacing whatever length the sender gave.
        body.fileLength = QFileInfo(stored).size();
        // Cleared first, so the key stays empty when no thumbnail is made and submitMessage can
        // tell that there is none to fetch.
        body.thumbnailRemoteKey.clear();
        if (body.type == ImBodyType::Image) {
            const QImage image(stored);
            // A picture Qt cannot decode is still delivered, with the dimensions the sender gave.
            if (!image.isNull()) {
                body.width = image.width();
                body.height = image.height();
            }
        }
        // Pictures get a thumbnail of their own; a video carries its sender's.
        const QString thumbKey = ImFiles::thumbnailFileName(message.messageId, i);
        if ((body.type == ImBodyType::Image || body.type == ImBodyType::Video)
            && ImFiles::writeThumbnail(body, stored, filesDir(m_dataDir) + QLatin1Char('/') + thumbKey))
            body.thumbnailRemoteKey = thumbKey;
    }
    return {};
}

ImError LocalImService::submitMessage(const QString &sender, const ImMessage &in)
{
    if (ImError fault = takeFault(ImFault::SendMessage))
        return fault;
    if (!isOnline(sender))
        return ImError(ImErrorCode::UserNotLoggedIn);
    // The message id goes into the file names of the attachments, so it must pass isSafeId before
    // storeAttachments runs.
    if (!ImFiles::isSafeId(in.messageId) || in.bodies.isEmpty())
        return ImError(ImErrorCode::InvalidParameter);

    ImMessage message = in;
    // The sender is the logged-in user named by the argument, whatever the message itself says.
    message.from = sender;
    QStringList recipients;
    bool keepOffline = true;
    switch (message.messageType) {
    case ImConversationType::Chat: {
        if (!isValidName(message.to) || !ensureAccount(message.to))
            return ImError(ImErrorCode::UserNotFound);
        if (account(message.to)->blocked.contains(sender))
            return ImError(ImErrorCode::BlockedByUser);
        // A robot has no endpoint to deliver to, so the list stays empty and its answer is made at
        // the end of this method.
        if (!account(message.to)->isRobot)
            recipients = {message.to};
        break;
    }
    case ImConversationType::GroupChat: {
        const GroupState *state = groupState(message.to);
        if (!state)
            return ImError(ImErrorCode::GroupNotFound);
        // Comes before the membership test, so a banned user who is no longer an occupant gets
        // MemberBanned and not NotMember.
        if (state->group.bans.contains(sender))
            return ImError(ImErrorCode::MemberBanned);
        if (!state->group.occupants.contains(sender))
            return ImError(ImErrorCode::NotMember);
        for (const QString &member : state->group.occupants) {
            // Members who blocked the group stay in it but receive nothing. The sender gets no
            // copy either.
            if (member != sender && !state->blockedBy.contains(member))
                recipients.append(member);
        }
        break;
    }
    case ImConversationType::ChatRoom: {
        if (!m_chatrooms.contains(message.to))
            return ImError(ImErrorCode::ChatroomNotFound);
        if (!m_chatroomMembers.value(message.to).contains(sender))
            return ImError(ImErrorCode::NotMember);
        recipients = m_chatroomMembers.value(message.to);
        recipients.removeAll(sender);
        // Chat room talk is for those present; a member who has dropped out by delivery time does
        // not find it in the inbox.
        keepOffline = false;
        break;
    }
    }
    // After the checks, so a refused message copies no files, and before the loop below, which
    // clears the localPath this step reads.
    if (ImError error = storeAttachments(message))
        return error;

    // What receivers get: the service's files, nothing of the sender's device.
    message.isRead = false;
    message.isReadAcked = false;
    message.deliveryState = ImDeliveryState::Delivered;
    message.groupSenderName = message.messageType == ImConversationType::Chat ? QString() : sender;
    // The conversation as the receiver files it. If 1024 writes to 1025, it is "1024" for the
    // receiver; in group 7 it is "7", and groupSenderName holds "1024".
    message.conversationChatter = message.messageType == ImConversationType::Chat ? sender : message.to;
    for (ImMessageBody &body : message.bodies) {
        if (!body.hasAttachment())
            continue;
        body.localPath.clear();
        body.thumbnailLocalPath.clear();
        body.downloadStatus = ImDownloadStatus::Pending;
        // Without a thumbnail there is nothing to fetch, so it counts as done; Pending would leave
        // the receiver waiting.
        body.thumbnailDownloadStatus =
            body.thumbnailRemoteKey.isEmpty() ? ImDownloadStatus::Succeeded : ImDownloadStatus::Pending;
    }
    const QJsonObject payload = ImJson::fromMessage(message);
    for (const QString &recipient : std::as_const(recipients))
        push(recipient, QStringLiteral("message"), payload, keepOffline);

    // In a group or chat room, message.to is not a user name but could equal one, hence the test
    // of the message type before a robot answers.
    const Account *target = account(message.to);
    if (message.messageType == ImConversationType::Chat && target && target->isRobot) {
        // Every message gets an answer: a voice, picture or location is answered as a text
        // the robot does not know.
        const auto answer = m_robotAnswers.value(message.to);
        // One answer for each body: a message with a text and a picture gets two replies.
        for (const ImMessageBody &body : std::as_const(message.bodies))
            if (answer)
                robotSays(message.to, sender, answer(body.type == ImBodyType::Text ? body.text : QString()));
    }
    return {};
}

void LocalImService::robotSays(const QString &robot, const QString &user, const LocalRobotReply &said)
{
    const Account *a = account(robot);
    // Ignores the request without an error if the speaker is no robot, the name is invalid or the
    // text is empty. The user needs neither an account nor to be online.
    if (!a || !a->isRobot || !isValidName(user) || said.text.isEmpty())
        return;
    ImMessage reply = ImMessage::make(user, ImConversationType::Chat, ImMessageBody::textBody(said.text), said.ext);
    // No client composed this message, so its id and, below, its time are set here.
    reply.messageId = QUuid::createUuid().toString(QUuid::Id128);
    reply.from = robot;
    reply.conversationChatter = robot;
    reply.timestamp = m_clock->nowMs();
    reply.deliveryState = ImDeliveryState::Delivered;
    push(user, QStringLiteral("message"), ImJson::fromMessage(reply));
}

ImError LocalImService::sendReadAck(const QString &reader, const QString &sender, const QString &messageId)
{
    if (!isOnline(reader))
        return ImError(ImErrorCode::UserNotLoggedIn);
    if (!m_accounts.contains(sender) || !ImFiles::isSafeId(messageId))
        return ImError(ImErrorCode::InvalidParameter);
    // Goes to the author of the message that was read, who is called sender here.
    push(sender, QStringLiteral("ack"), {{"id", messageId}, {"from", reader}});
    return {};
}

ImError LocalImService::fetchFile(const QString &username, const QString &remoteKey, const QString &destination)
{
    if (ImError fault = takeFault(ImFault::DownloadAttachment))
        return fault;
    if (!isOnline(username))
        return ImError(ImErrorCode::UserNotLoggedIn);
    const QString source = filesDir(m_dataDir) + QLatin1Char('/') + remoteKey;
    // The key comes from the caller, so it must be a plain file name before the path built from it
    // is used; the || stops there otherwise. A bad name, a missing file and a failed copy give the
    // same error.
    if (!ImFiles::isSafeFileName(remoteKey) || !QFileInfo(source).isFile()
        || !ImFiles::copyReplacing(source, destination))
        return ImError(ImErrorCode::AttachmentDownloadFailed);
    return {};
}
