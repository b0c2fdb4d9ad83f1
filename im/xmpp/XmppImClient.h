#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>

#include "im/ImCallManager.h"
#include "im/ImListenerSet.h"
#include "im/local/StoredImClient.h"
#include "im/xmpp/XmlElement.h"

class ImCallListener;
class ImChatListener;
class ImClock;
class LocalImStore;
class QNetworkAccessManager;
class QUrl;
class XmppStream;

// Where and how the XMPP client reaches its server.
struct XmppImConfig
{
    QString host;      // empty: the domain's SRV records
    quint16 port = 0;  // 0: 5222 or the SRV record's
    QString domain;
    QString groupsService; // empty: groups.DOMAIN
    QString roomsService;  // empty: rooms.DOMAIN
    QList<QSslCertificate> extraCaCertificates;
    bool registerAccounts = false;
    // Tests: quicker reconnects and time-outs.
    int reconnectDelayMs = 1000;
    int iqTimeoutMs = 30000;
    // How soon after a send the server is asked to ack it (messages turn Delivered then).
    int ackRequestDelayMs = 1000;
    // An upload that moves no bytes for this long has failed.
    int uploadStallMs = 60000;

    // xmpp://HOST[:PORT]; false (and error set) for anything else.
    static bool parseServer(const QString &url, XmppImConfig *config, QString *error);
    QString groupsDomain() const;
    QString roomsDomain() const;
};

// The IM client over an XMPP server. Conversations, messages and unread counts stay in the
// device store as with the embedded client; the server carries messages, receipts, history,
// buddies, the blacklist, groups (persistent rooms), chat rooms and call signalling.
// Each instance is one device: its data folder holds the last login (the password is kept in
// the secure store) and one folder per user.
class XmppImClient : public QObject, public StoredImClient, public ImCallManager
{
    Q_OBJECT
public:
    XmppImClient(const XmppImConfig &config, const QString &dataDir, ImClock *clock = nullptr);
    ~XmppImClient() override;

    // The application's client: data under the app data folder.
    static std::unique_ptr<ImClient> createDefault(const XmppImConfig &config);

    QString dataDir() const { return m_dataDir; }
    const XmppImConfig &config() const { return m_config; }
    // The transport (tests cut it to imitate a lost network).
    XmppStream &stream() const { return *m_stream; }

    // ImClient
    ImError registerSdk(const QString &appKey, const QString &apnsCertName, const QVariantMap &options) override;
    // On WillTerminate the stream is closed (stream management acknowledged) and the login kept
    // for the next start.
    void applicationEvent(ImAppEvent event, const QVariantMap &launchOptions = {}) override;
    QString appKey() const override { return m_appKey; }
    QString sdkVersion() const override;
    ImChatManager &chatManager() override { return *this; }
    ImCallManager &callManager() override { return *this; }

    // ImChatManager: listeners and session
    using StoredChatManager::addListener;
    using StoredChatManager::removeListener;
    void login(const QString &username, const QString &password, ImCompletion<QVariantMap> done) override;
    void logoff(bool unbindDeviceToken, ImDone done) override;
    bool isLoggedIn() const override;
    bool isConnected() const override;
    QVariantMap loginInfo() const override;
    // Turned on after a login (as the app does), the session's password goes to the secure
    // store then; turned off, it leaves it.
    void setAutoLoginEnabled(bool enabled) override;
    void importDataToNewDatabase() override {}
    void loadDataFromDatabase() override {}

    // ImChatManager: conversations and messages
    void fetchMessageAttachment(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;
    void fetchMessageThumbnail(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;
    void sendReadAck(const ImMessage &message) override;

    // ImChatManager: groups
    QList<ImGroup> groupList() const override;
    void fetchMyGroups(ImCompletion<QList<ImGroup>> done) override;
    void fetchGroupInfo(const QString &groupId, bool includeMembers, ImCompletion<ImGroup> done) override;
    void createGroup(const QString &subject, const QString &description, const QStringList &invitees,
                     const QString &welcomeMessage, const ImGroupStyleSetting &setting,
                     ImCompletion<ImGroup> done) override;
    void addOccupants(const QStringList &usernames, const QString &groupId, const QString &welcomeMessage,
                      ImCompletion<ImGroup> done) override;
    void removeOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) override;
    void blockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) override;
    void unblockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) override;
    void fetchGroupBans(const QString &groupId, ImCompletion<QStringList> done) override;
    void destroyGroup(const QString &groupId, ImDone done) override;
    void leaveGroup(const QString &groupId, ImDone done) override;
    void changeGroupSubject(const QString &subject, const QString &groupId, ImCompletion<ImGroup> done) override;
    void blockGroup(const QString &groupId, ImCompletion<ImGroup> done) override;
    void unblockGroup(const QString &groupId, ImCompletion<ImGroup> done) override;
    void ignoreGroupPushNotification(const QString &groupId, bool ignore, ImCompletion<QStringList> done) override;
    QStringList ignoredGroupIds() const override;
    void fetchPublicGroups(const QString &cursor, int pageSize, ImCompletion<ImGroupPage> done) override;
    void searchPublicGroup(const QString &groupId, ImCompletion<ImGroup> done) override;
    void joinPublicGroup(const QString &groupId, ImCompletion<ImGroup> done) override;
    void applyJoinPublicGroup(const QString &groupId, const QString &groupName, const QString &message,
                              ImCompletion<ImGroup> done) override;
    void acceptJoinApplication(const QString &groupId, const QString &applicant, ImDone done) override;
    void rejectJoinApplication(const QString &groupId, const QString &applicant, const QString &reason,
                               ImDone done) override;

    // ImChatManager: chat rooms, buddies, robots
    void joinChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done) override;
    void leaveChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done) override;
    void fetchChatroomInfo(const QString &chatroomId, ImCompletion<ImChatroom> done) override;
    void fetchChatroomOccupants(const QString &chatroomId, const QString &cursor, int pageSize,
                                ImCompletion<ImOccupantPage> done) override;
    void fetchChatrooms(const QString &cursor, int pageSize, ImCompletion<ImChatroomPage> done) override;
    ImChatroom chatroom(const QString &chatroomId) const override;
    QList<ImBuddy> buddyList() const override { return m_buddies; }
    void fetchBuddyList(ImCompletion<QList<ImBuddy>> done) override;
    void addBuddy(const QString &username, const QString &message, ImDone done) override;
    void removeBuddy(const QString &username, bool removeFromRemote, ImDone done) override;
    void acceptBuddyRequest(const QString &username, ImDone done) override;
    void rejectBuddyRequest(const QString &username, const QString &reason, ImDone done) override;
    QStringList blockedList() const override { return m_blocked; }
    void fetchBlockedList(ImCompletion<QStringList> done) override;
    void blockBuddy(const QString &username, int relationship, ImDone done) override;
    void unblockBuddy(const QString &username, ImDone done) override;
    QList<ImRobot> robotList() const override { return m_robots; }
    void fetchRobots(ImCompletion<QList<ImRobot>> done) override;

    // ImCallManager
    void addListener(ImCallListener *listener) override;
    void removeListener(ImCallListener *listener) override;
    ImCallSession makeCall(const QString &username, ImCallType type, int timeoutSeconds, ImError *error) override;
    ImError answerCall(const QString &sessionId) override;
    ImError endCall(const QString &sessionId, ImCallEndReason reason) override;
    ImError markCallSession(const QString &sessionId, bool muted) override;
    ImError processCameraFrame(const QString &sessionId, const QByteArray &frame, int width, int height) override;
    std::optional<ImCallSession> callSession(const QString &sessionId) const override;
    ImCallStatistics statistics(const QString &sessionId) const override;

private:
    // ---- session (XmppImClient.cpp)
    void startSession(const QString &username, const QString &password, bool automatic);
    void onConnected(bool resumed);
    void onDisconnected(int code, const QString &reason);
    void onConflict();
    void onStanza(const XmlElement &stanza);
    void onIqRequest(const XmlElement &iq);
    void setUpSession(bool resumed);
    void finishLogin(const ImError &error);
    void becomeLoggedOut();
    void saveSession() const override;
    qint64 storeTimeMs() override { return nextTimestamp(); }
    QJsonObject loadSession() const;
    QString userDir(const QString &username) const;
    void startAutoLogin() override;
    QString passwordKey(const QString &username) const;
    // An iq that completes with the mapped error (none on a result).
    void iq(const XmlElement &request, std::function<void(const XmlElement &reply, const ImError &error)> done);
    ImError notLoggedIn() const;

    // ---- addresses
    QString jidOf(const QString &username) const;
    // The user of a JID of this domain (empty for any other domain).
    QString userOf(const QString &jid) const;
    QString groupJid(const QString &groupId) const;
    QString chatroomJid(const QString &chatroomId) const;

    // ---- messages (XmppImClientMessages.cpp)
    QString sessionUser() const override { return m_username; }
    // Sends while the connection is away too: stream management carries the message later.
    bool canSend() const override { return !m_username.isEmpty(); }
    QString outgoingAttachmentName(const ImMessage &message, const ImMessageBody &body, int index) const override;
    void transmit(const ImMessage &message, ImCompletion<ImMessage> done) override;
    void sendStanza(const ImMessage &message, ImCompletion<ImMessage> done);
    // Sends the conversation's messages that are ready, in the order they were sent.
    void sendInOrder(const QString &chatter);
    void completeSend(const QString &messageId, const ImError &error);
    void onSendAcked(const QString &messageId);
    void onMessageStanza(const XmlElement &stanza);
    void onMessageError(const XmlElement &stanza);
    // A message stanza from a peer, a carbon or the archive; archived = from history, where
    // archivedBy (the own account or a room) keeps it under archiveId.
    void acceptMessage(const XmlElement &stanza, qint64 serverTime, bool archived, const QString &archivedBy = {},
                       const QString &archiveId = {});
    void handleIncoming(const QList<ImMessage> &messages, bool offline);
    void startOfflinePhase();
    void catchUpArchive(const QString &afterId, int pagesLeft);
    // An archive query to the own archive (to empty) or a room's; its id is remembered as ours.
    XmlElement archiveQuery(const QString &to, const QString &afterId, QString *queryId);
    void catchUpRoom(const QString &groupId);
    void catchUpRoom(const QString &groupId, const QString &afterId, int pagesLeft);
    void noteRoomArchiveId(const XmlElement &stanza);
    void finishOfflinePhase();
    void noteArchiveId(const XmlElement &stanza);
    void fetchFileOf(const ImMessage &message, bool thumbnail, ImCompletion<ImMessage> done);
    void findUploadService(std::function<void(const QString &service)> then);
    void upload(const ImMessage &message, int bodyIndex, std::function<void(const ImMessage &, const ImError &)> then);
    // One line at the default level: where the upload went and what failed, never the slot's
    // path, query or headers (they carry its secret).
    void logUploadFailure(const QString &host, const QString &what) const;
    bool isAllowedDownload(const QUrl &url) const;
    qint64 nextTimestamp();

    // ---- buddies, blacklist, groups, chat rooms, calls (XmppImClientSocial.cpp)
    void onPresence(const XmlElement &presence);
    void onRosterPush(const XmlElement &query);
    void onBlocklistPush(const XmlElement &iq);
    void applyRoster(const XmlElement &query);
    void onGroupPresence(const XmlElement &presence, bool chatroom);
    void onInvitation(const XmlElement &message);
    // Applications to approval groups, their answers and members' leave notices; true when
    // the stanza was one of them.
    bool onGroupControl(const XmlElement &message);
    static bool isGroupAnswerOrApplication(const XmlElement &message);
    // An application or its answer: kept by the server for an offline receiver (offline store
    // and archive both), so it is sent with an origin id and taken in once per id.
    XmlElement groupControlMessage(const QString &toUser, const XmlElement &content);
    bool takeGroupControlOnce(const XmlElement &message);
    void sendApplyResult(const QString &groupId, const QString &applicant, bool accepted, const QString &reason);
    void onCallSignal(const XmlElement &message);
    // Enters a room. Unless create is set, a room the join would make (it did not exist, or
    // was destroyed) is destroyed again at once and the join answers "not found".
    void joinRoom(const QString &roomJid, std::function<void(const ImError &)> done, bool create = false);
    // An own group that is gone or took the user out: forgotten, listeners told.
    void dropGroup(const QString &groupId, ImLeaveReason reason);
    void changeAffiliations(const QString &groupId, const QStringList &users, const QString &affiliation,
                            ImCompletion<ImGroup> done);
    // Mediated invitations, one message each; their ids.
    QStringList sendInvitations(const QString &groupId, const QStringList &users, const QString &reason);
    // A member's invitation: the room grants membership where its style lets members invite.
    void inviteAsMember(const QString &groupId, const QStringList &users, const QString &reason,
                        ImCompletion<ImGroup> done);
    // A group message the room refused because this device is not in it: enters, sends once
    // more; a refused entry is the send's error.
    void rejoinAndResend(const QString &messageId, const QString &groupId);
    // A group this device entered as a member: on the own list, its details fetched, then
    // told (then runs before the list's listeners).
    void takeInGroup(const QString &groupId, std::function<void(const ImGroup &)> then);
    void leaveRoom(const QString &roomJid);
    // Groups that banned this user, as the rooms told this device (servers answer a banned
    // user's entry to a members-only room as to any non-member).
    QStringList bannedGroupIds() const;
    void noteBanned(const QString &groupId, bool banned);
    void saveGroupBookmarks(ImDone done = {});
    void setGroupBlocked(const QString &groupId, bool blocked, ImCompletion<ImGroup> done);
    void loadGroupBookmarks(std::function<void()> then);
    void groupInfo(const QString &groupId, std::function<void(const ImGroup &, const ImError &)> done);
    void updateGroupCache(const ImGroup &group);
    ImGroup withLocalFlags(ImGroup group) const;
    void endCallLocally(const QString &sessionId, ImCallEndReason reason);
    void setCall(const ImCallSession &session, ImCallEndReason reason);

    XmppImConfig m_config;
    QString m_dataDir;
    ImClock &m_clock;
    std::unique_ptr<XmppStream> m_stream;
    QNetworkAccessManager *m_network = nullptr;
    QString m_appKey;
    QString m_username;
    bool m_connected = false;
    bool m_everConnected = false;
    bool m_autoLoginStarted = false;
    bool m_automaticLogin = false;
    ImCompletion<QVariantMap> m_loginDone;
    ImListenerSet<ImCallListener> m_callListeners;
    qint64 m_lastTimestamp = 0;

    // Messages sent and not yet acked: message id -> completion.
    QHash<QString, ImCompletion<ImMessage>> m_pendingSends;
    // Room messages among them: done on the room's copy of the message (or its refusal), since
    // the server's ack may come before the room has judged the message.
    QSet<QString> m_roomSends;
    // The offline phase after each (re)connect: messages collected until the server's
    // answer to the ping and the archive catch-up are in.
    bool m_inOfflinePhase = false;
    QList<ImMessage> m_offlineBatch;
    QList<ImMessage> m_offlineCommands;
    QSet<QString> m_batchIds;
    // Archive queries of this client: query id -> the archive's JID (own or a group's room).
    QHash<QString, QString> m_ownQueryIds;
    // Own archive queries of a device that has read the archive before: applications and
    // their answers found there are taken in (a new device's first read is history only).
    QSet<QString> m_controlQueryIds;
    QSet<QString> m_roomCatchUps; // groups whose room archive is being read
    QString m_lastArchiveId;
    QString m_uploadService;
    QString m_uploadOrigin;

    QList<ImBuddy> m_buddies;
    QStringList m_blocked;
    // Users whose buddy request waits for this user's answer.
    QSet<QString> m_buddyRequests;
    // Users whose roster push ended this user's request before their refusal arrived.
    QSet<QString> m_refusedRequests;
    QList<ImRobot> m_robots;
    QList<ImGroup> m_groups;
    QStringList m_groupIds; // own groups (kept on the server in private storage)
    QSet<QString> m_blockedGroupIds; // groups whose messages this user does not want, kept with them
    QHash<QString, int> m_groupLimits; // member limits of own groups as asked, kept with them
    // The own affiliation each room gave at the last entry.
    QHash<QString, QString> m_roomAffiliations;
    // Group messages on their way, for one resend after entering the room.
    QHash<QString, XmlElement> m_groupSendStanzas;
    QMap<QString, ImChatroom> m_chatrooms;
    QMap<QString, ImCallSession> m_calls;
    // Messages of one conversation leave in the order they were sent: one still uploading its
    // attachment holds back the later ones (uploads may finish in any order).
    struct OutgoingSend
    {
        QString messageId;
        bool ready = false;
        ImMessage message;
        ImError error;
        ImCompletion<ImMessage> done;
    };
    QHash<QString, QList<OutgoingSend>> m_outgoing;
    QMap<QString, quint64> m_callTimers;
};
