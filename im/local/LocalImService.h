#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "im/ImTypes.h"
#include "im/local/PasswordHash.h"

class ImClock;
class ImSqlDatabase;

// A connected client as the service sees it: events arrive through this one entry.
class LocalImEndpoint
{
public:
    virtual ~LocalImEndpoint() = default;
    virtual void serviceEvent(const QString &kind, const QJsonObject &payload) = 0;
};

// What a robot says: a text and the extension that goes with it (a menu, for one).
struct LocalRobotReply
{
    LocalRobotReply(const QString &replyText = {}, const QVariantMap &replyExt = {})
        : text(replyText)
        , ext(replyExt)
    {
    }
    QString text;
    QVariantMap ext;
};

// Operations whose next calls can be made to fail, for tests.
enum class ImFault { Login, Logoff, SendMessage, JoinChatroom, DownloadAttachment, MakeCall };

// The embedded instant-messaging service: accounts, routing, offline delivery, groups,
// chat rooms, buddies, blacklists, robots and calls, in this process. Its state is kept
// in SQLite and a files folder under its data folder. Every method runs on the main
// thread; events reach endpoints through the event loop, never inside the caller's call.
class LocalImService
{
public:
    explicit LocalImService(const QString &dataDir, ImClock *clock = nullptr);
    ~LocalImService();
    LocalImService(const LocalImService &) = delete;
    LocalImService &operator=(const LocalImService &) = delete;

    // The service of the application's own client, under the app data folder.
    static LocalImService &shared();

    ImClock &clock() const { return *m_clock; }
    QString dataDir() const { return m_dataDir; }

    // Administration
    // When on, an unknown user name becomes an account at its first login (its password
    // then fixed), and messages to a valid unknown name wait for it.
    void setAutoRegister(bool enabled) { m_autoRegister = enabled; }
    // When on, a login with another password than the stored one is taken as a password
    // the back end has changed: it is accepted and kept. The app's own service runs this
    // way because it cannot hear the back end; the app logs in here only after the back
    // end has checked the credentials.
    void setBackEndOwnsPasswords(bool enabled) { m_backEndOwnsPasswords = enabled; }
    // The cost of the stored password hashes (tests make it small). Hashes of another count
    // are checked with their own and replaced at the next login.
    void setPasswordHashIterations(int iterations) { m_passwordHash = PasswordHash(iterations); }
    ImError registerUser(const QString &username, const QString &password);
    bool hasUser(const QString &username) const;
    // The back end changed the user's password (the IM password follows it).
    ImError changePassword(const QString &username, const QString &password);
    // Robots answer every single-chat message with the answer function, called with the text
    // (empty for a voice, picture or location); the default echoes text and leaves the rest
    // unanswered. The function lives as long as the service: register it again after each start.
    using RobotAnswer = std::function<LocalRobotReply(const QString &)>;
    void registerRobot(const QString &username, const QString &nickname, RobotAnswer answer = {});
    // A robot's message to a user, kept until the user comes online; an empty text says nothing.
    void robotSays(const QString &robot, const QString &user, const LocalRobotReply &reply);
    ImError createChatroom(const ImChatroom &room);
    // Stores a group as given, owner and members included, under the next free id (the
    // sample data of a first start); returns that id.
    QString insertGroup(const ImGroup &group);
    int groupCount() const { return int(m_groups.size()); }
    void destroyChatroom(const QString &chatroomId);
    void kickFromChatroom(const QString &chatroomId, const QString &username);
    void removeUserFromServer(const QString &username);
    // Drops a user's connection as a lost network would; the client reconnects by itself.
    void interruptConnection(const QString &username);
    void injectFault(ImFault operation, ImErrorCode code, int times = 1);
    static bool isValidName(const QString &name);

    // Session
    ImError login(const QString &username, const QString &password, LocalImEndpoint *endpoint, QString *token);
    ImError loginWithToken(const QString &username, const QString &token, LocalImEndpoint *endpoint);
    ImError logoff(const QString &username, LocalImEndpoint *endpoint);
    void disconnect(LocalImEndpoint *endpoint);
    bool isOnline(const QString &username) const;
    // Queued events of a user that logged in are sent as one "offline" event.
    void deliverOffline(const QString &username);

    // Messages; the result is the message as stored by the service.
    ImError submitMessage(const QString &sender, const ImMessage &message);
    ImError sendReadAck(const QString &reader, const QString &sender, const QString &messageId);
    ImError fetchFile(const QString &username, const QString &remoteKey, const QString &destination);

    // Groups. Group values given back are as the asking user sees them.
    ImError createGroup(const QString &owner, const ImGroup &draft, const QString &welcome, ImGroup *result);
    ImError group(const QString &username, const QString &groupId, ImGroup *result) const;
    QList<ImGroup> groupsOf(const QString &username) const;
    ImError addOccupants(const QString &actor, const QString &groupId, const QStringList &users,
                         const QString &welcome, ImGroup *result);
    ImError removeOccupants(const QString &actor, const QString &groupId, const QStringList &users, ImGroup *result);
    ImError banOccupants(const QString &actor, const QString &groupId, const QStringList &users, ImGroup *result);
    ImError unbanOccupants(const QString &actor, const QString &groupId, const QStringList &users, ImGroup *result);
    ImError destroyGroup(const QString &actor, const QString &groupId);
    ImError leaveGroup(const QString &actor, const QString &groupId);
    ImError changeGroupSubject(const QString &actor, const QString &groupId, const QString &subject, ImGroup *result);
    ImError setGroupBlocked(const QString &actor, const QString &groupId, bool blocked, ImGroup *result);
    ImGroupPage publicGroups(const QString &cursor, int pageSize) const;
    ImError joinPublicGroup(const QString &actor, const QString &groupId, ImGroup *result);
    ImError applyToGroup(const QString &actor, const QString &groupId, const QString &message, ImGroup *result);
    ImError answerApplication(const QString &owner, const QString &groupId, const QString &applicant, bool accept,
                              const QString &reason);

    // Chat rooms
    ImError joinChatroom(const QString &actor, const QString &chatroomId, ImChatroom *result);
    ImError leaveChatroom(const QString &actor, const QString &chatroomId, ImChatroom *result);
    ImError chatroomInfo(const QString &chatroomId, ImChatroom *result) const;
    ImError chatroomOccupants(const QString &chatroomId, QStringList *result) const;
    QList<ImChatroom> chatrooms() const;

    // Buddies and blacklist
    ImError addBuddy(const QString &actor, const QString &username, const QString &message);
    ImError answerBuddyRequest(const QString &actor, const QString &requester, bool accept, const QString &reason);
    ImError removeBuddy(const QString &actor, const QString &username);
    QList<ImBuddy> buddiesOf(const QString &username) const;
    ImError setBlocked(const QString &actor, const QString &username, bool blocked);
    QStringList blockedOf(const QString &username) const;
    QList<ImRobot> robots() const;

    // Calls
    ImError makeCall(const QString &caller, const QString &callee, ImCallType type, int timeoutSeconds,
                     ImCallSession *session);
    ImError answerCall(const QString &actor, const QString &sessionId);
    ImError endCall(const QString &actor, const QString &sessionId, ImCallEndReason reason);

private:
    struct Account
    {
        QString passwordHash;   // PasswordHash text
        QString legacyPassword; // the clear password of a row written before hashing
        QString tokenHash;      // SHA-256 of the session token, hex
        QStringList buddies;
        QStringList blocked;
        QStringList buddyRequests; // users waiting for this user's answer
        bool isRobot = false;
        QString nickname;
    };
    struct GroupState
    {
        ImGroup group;
        QStringList blockedBy;             // members who do not take the group's messages
        QList<ImGroupApplication> pending; // applications waiting for the owner
    };
    struct Call
    {
        QString id;
        QString caller;
        QString callee;
        ImCallType type = ImCallType::Voice;
        ImCallStatus status = ImCallStatus::Connecting;
        quint64 timer = 0;
    };

    ImError takeFault(ImFault operation);
    Account *account(const QString &username);
    const Account *account(const QString &username) const;
    bool ensureAccount(const QString &username);
    bool hasPassword(const Account &a) const { return !a.passwordHash.isEmpty() || !a.legacyPassword.isEmpty(); }
    bool passwordMatches(const Account &a, const QString &password) const;
    void setPassword(Account &a, const QString &password) const;
    // Rewrites the database file without the free space where removed rows may linger.
    void scrubFreedSpace();
    void saveAccount(const QString &username);
    void saveGroup(const QString &groupId);
    void push(const QString &username, const QString &kind, const QJsonObject &payload, bool keepOffline = true);
    void postTo(LocalImEndpoint *endpoint, const QString &kind, const QJsonObject &payload);
    void storeOffline(const QString &username, const QString &kind, const QJsonObject &payload);
    void attach(const QString &username, LocalImEndpoint *endpoint);
    void dropPresence(const QString &username);
    void pushGroupLeft(const QString &username, const ImGroup &group, ImLeaveReason reason);
    ImGroup viewOf(const GroupState &state, const QString &username) const;
    GroupState *groupState(const QString &groupId);
    // An owner-only change of a group: checked, applied, stored and shown to the owner.
    ImError changeOwnedGroup(const QString &actor, const QString &groupId, ImGroup *result,
                             const std::function<ImError(GroupState &)> &change);
    ImError addMembers(GroupState &state, const QStringList &users, const QString &inviter, const QString &welcome);
    ImError storeAttachments(ImMessage &message);
    void finishCall(const QString &sessionId, ImCallEndReason reason);
    void pushCall(const Call &call, ImCallEndReason reason, bool toCallee);
    void load();

    QString m_dataDir;
    ImClock *m_clock;
    std::unique_ptr<ImSqlDatabase> m_db;
    bool m_autoRegister = false;
    bool m_backEndOwnsPasswords = false;
    PasswordHash m_passwordHash;
    QMap<QString, Account> m_accounts;
    QMap<QString, GroupState> m_groups;
    QMap<QString, ImChatroom> m_chatrooms;
    QHash<QString, QStringList> m_chatroomMembers;
    QHash<QString, RobotAnswer> m_robotAnswers;
    QHash<QString, LocalImEndpoint *> m_online;
    QMap<int, QList<ImErrorCode>> m_faults;
    QSet<LocalImEndpoint *> m_endpoints;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QHash<QString, Call> m_calls;
    qint64 m_nextGroupId = 100001;
    qint64 m_nextCallId = 1;
};
