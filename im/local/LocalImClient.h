/*
 * Lets the application talk to an IM service inside its own process while keeping the interfaces
 * of a networked client. A chat request is queued, checked for a login, run against the service
 * under the current user name, and then reflected in the cached lists, the listeners and finally
 * the completion. Voice and video call methods differ: they run at once and hand their error
 * straight back. Getters such as the group and buddy lists answer from memory, so a fetch is
 * needed before they show what changed in the service. The service reaches the client in the other
 * direction through the endpoint interface.
 */
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

#include "im/ImCallManager.h"
#include "im/ImListenerSet.h"
#include "im/local/StoredImClient.h"
#include "im/local/LocalImService.h"

class ImCallListener;
class ImChatListener;
class LocalImStore;
class SecureStore;

// The IM client over the embedded service. Each instance is one device: its data folder
// holds the session (for automatic login) and one folder per user with that user's
// database and attachments. Several instances may share one service (users A, B, C).
// An interactive login reports only to its completion; automatic logins report
// willAutoLogin, didAutoLogin and didLogin to the listeners.
class LocalImClient : public StoredImClient, public ImCallManager, public LocalImEndpoint
{
public:
    // The secure store is the process-wide one unless a device of its own is given.
    LocalImClient(LocalImService &service, const QString &dataDir, SecureStore *secureStore = nullptr);
    ~LocalImClient() override;

    // The application's client: the shared service, data under the app data folder.
    static std::unique_ptr<ImClient> createDefault();
    // The secure-store key of the token of the last login.
    static QString tokenKey();

    QString dataDir() const { return m_dataDir; }
    // The returned reference is the object shared by the devices, not a copy, so a change made
    // through it reaches the other clients too.
    LocalImService &service() const { return m_service; }

    // ImClient
    ImError registerSdk(const QString &appKey, const QString &apnsCertName, const QVariantMap &options) override;
    QString appKey() const override { return m_appKey; }
    QString sdkVersion() const override;
    // The client is its own chat manager and call manager, so the references returned here end
    // with the client itself.
    ImChatManager &chatManager() override { return *this; }
    ImCallManager &callManager() override { return *this; }

    // ImChatManager: listeners and session
    using StoredChatManager::addListener;
    using StoredChatManager::removeListener;
    void login(const QString &username, const QString &password, ImCompletion<QVariantMap> done) override;
    void logoff(bool unbindDeviceToken, ImDone done) override;
    bool isLoggedIn() const override;
    // Connection and login give one answer here; a caller cannot tell a lost connection from a
    // missing session through these two methods.
    bool isConnected() const override { return isLoggedIn(); }
    QVariantMap loginInfo() const override;
    // Both steps do nothing here, so code written for a client that needs them can call them at
    // any point without effect.
    void importDataToNewDatabase() override {}
    void loadDataFromDatabase() override {}

    // ImChatManager: conversations and messages
    void fetchMessageAttachment(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;
    void fetchMessageThumbnail(const ImMessage &message, ImCompletion<ImMessage> done = {}) override;
    // Has no completion: a caller does not learn whether the acknowledgement went out.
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
    // Read from the user's store on each call instead of from a member, so a changed setting shows
    // at once and the list is empty while no store is open.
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
    // Does not fail for an unknown room: the caller gets an object that carries just the id.
    ImChatroom chatroom(const QString &chatroomId) const override;
    // Returns the cached list without asking the service; fetchBuddyList replaces it, and so do
    // removed buddies and accepted requests.
    QList<ImBuddy> buddyList() const override { return m_buddies; }
    void fetchBuddyList(ImCompletion<QList<ImBuddy>> done) override;
    void addBuddy(const QString &username, const QString &message, ImDone done) override;
    void removeBuddy(const QString &username, bool removeFromRemote, ImDone done) override;
    void acceptBuddyRequest(const QString &username, ImDone done) override;
    void rejectBuddyRequest(const QString &username, const QString &reason, ImDone done) override;
    // The cached list again, replaced by fetchBlockedList and after a successful block or unblock.
    QStringList blockedList() const override { return m_blocked; }
    void fetchBlockedList(ImCompletion<QStringList> done) override;
    void blockBuddy(const QString &username, int relationship, ImDone done) override;
    void unblockBuddy(const QString &username, ImDone done) override;
    QList<ImRobot> robotList() const override { return m_robots; }
    void fetchRobots(ImCompletion<QList<ImRobot>> done) override;

    // ImCallManager
    void addListener(ImCallListener *listener) override;
    void removeListener(ImCallListener *listener) override;
    // The error pointer may be null. On failure the returned session is a default one, so check
    // the error before using its id.
    ImCallSession makeCall(const QString &username, ImCallType type, int timeoutSeconds, ImError *error) override;
    ImError answerCall(const QString &sessionId) override;
    ImError endCall(const QString &sessionId, ImCallEndReason reason) override;
    // Needs a session this client already holds; an unknown id gives CallNotFound.
    ImError markCallSession(const QString &sessionId, bool muted) override;
    ImError processCameraFrame(const QString &sessionId, const QByteArray &frame, int width, int height) override;
    // Gives a copy, so it does not follow later changes of the call; ask again for the current
    // status.
    std::optional<ImCallSession> callSession(const QString &sessionId) const override;
    ImCallStatistics statistics(const QString &sessionId) const override;

    // LocalImEndpoint
    void serviceEvent(const QString &kind, const QJsonObject &payload) override;

private:
    // A service operation for a logged-in user, answered later; onSuccess updates caches.
    template <class T>
    void call(std::function<ImError(T *)> operation, ImCompletion<T> done, std::function<void(const T &)> onSuccess = {});
    // The counterpart of call() for operations that yield nothing but an error.
    void callDone(std::function<ImError()> operation, ImDone done, std::function<void()> onSuccess = {});

    void becomeLoggedIn(const QString &username, const QString &token);
    void becomeLoggedOut();
    void startAutoLogin() override;
    // After a lost connection: one attempt with the session's token.
    void reconnect();
    void saveSession() const override;
    qint64 storeTimeMs() override;
    void refreshFromService();
    QJsonObject loadSession() const;
    void writeSession(const QJsonObject &session) const;
    // Sessions of earlier versions kept the token in the file: it moves to the secure store.
    void moveTokenOutOfSessionFile();
    SecureStore &secureStore() const;
    QString userDir(const QString &username) const;

    QString sessionUser() const override { return m_username; }
    bool canSend() const override { return isLoggedIn(); }
    void transmit(const ImMessage &message, ImCompletion<ImMessage> done) override;
    // Prepares and stores one received message. Where isNew comes back false the message was
    // dropped or is already known, and the caller must not report it.
    ImMessage acceptIncoming(const ImMessage &message, bool *isNew);
    // Shared by the two public fetch methods; the flag picks the thumbnail's key, status and path
    // instead of the attachment's.
    void fetchFileOf(const ImMessage &message, bool thumbnail, ImCompletion<ImMessage> done);
    // The offline flag changes how listeners hear of the batch, not how the messages are stored.
    void handleMessages(const QList<ImMessage> &incoming, bool offline);
    void handleEvent(const QString &kind, const QJsonObject &payload, QList<ImMessage> *offlineBatch);
    // Replaces a cached group, or adds it if the user is among its occupants.
    void updateGroupCache(const ImGroup &group);
    // Takes the group by value because it fills in a setting kept on this device and must leave
    // the cached entry alone.
    ImGroup withLocalFlags(ImGroup group) const;

    // Held by reference, so the service must outlive the client and its queued work.
    LocalImService &m_service;
    QString m_dataDir;
    SecureStore *m_secureStore;
    QString m_appKey;
    QString m_apnsCertName;
    // Queued operations read this name when they run, not when they were requested.
    QString m_username;
    QString m_token;
    bool m_connected = false;
    bool m_autoLoginStarted = false;
    ImListenerSet<ImCallListener> m_callListeners;
    // The push flag inside these entries is not relied on: groupList() works it out anew from the
    // ignored ids.
    QList<ImGroup> m_groups;
    QList<ImBuddy> m_buddies;
    QStringList m_blocked;
    QList<ImRobot> m_robots;
    // Rooms by id. Joining adds an entry and leaving removes it, while fetching a room's details
    // just refreshes an entry that is already there.
    QMap<QString, ImChatroom> m_chatrooms;
    // Calls by session id. Muting changes the entry here in place, so lookups after it see the new
    // flag.
    QMap<QString, ImCallSession> m_calls;
    // Width and height, in that order, of the last accepted camera frame by session id;
    // statistics() reads them.
    QMap<QString, QPair<int, int>> m_frameSizes;
};
