#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "im/ImTypes.h"

class ImChatListener;

// The chat side of the IM client: session, conversations, messages, groups, chat rooms,
// buddies, blacklist, robots and push options. Called on the main thread (ImSync.h waits
// for an operation from elsewhere); asynchronous operations complete on the main thread,
// never inside the call; reads of the client's state are synchronous.
class ImChatManager
{
public:
    virtual ~ImChatManager() = default;

    // Listeners
    virtual void addListener(ImChatListener *listener) = 0;
    virtual void removeListener(ImChatListener *listener) = 0;

    // Session
    virtual void login(const QString &username, const QString &password, ImCompletion<QVariantMap> done) = 0;
    // Logging off while not logged in answers UserNotLoggedIn (1002).
    virtual void logoff(bool unbindDeviceToken, ImDone done) = 0;
    virtual bool isLoggedIn() const = 0;
    virtual bool isConnected() const = 0;
    // {"username": ..., "token": ...}; empty while logged off.
    virtual QVariantMap loginInfo() const = 0;
    virtual bool isAutoLoginEnabled() const = 0;
    virtual void setAutoLoginEnabled(bool enabled) = 0;
    virtual bool isUseIp() const = 0;
    virtual void setUseIp(bool useIp) = 0;
    virtual bool isAutoFetchBuddyList() const = 0;
    virtual void setAutoFetchBuddyList(bool enabled) = 0;
    virtual bool isDeleteConversationWhenLeaveGroup() const = 0;
    virtual void setDeleteConversationWhenLeaveGroup(bool enabled) = 0;
    virtual void importDataToNewDatabase() = 0;
    virtual void loadDataFromDatabase() = 0;

    // Push options; none before the first login.
    virtual std::optional<ImPushOptions> pushOptions() const = 0;
    virtual void updatePushOptions(const ImPushOptions &options, ImCompletion<ImPushOptions> done) = 0;
    virtual void setApnsNickname(const QString &nickname, ImDone done) = 0;

    // Conversations
    virtual QList<ImConversation> conversations() const = 0;
    // The conversation with the chatter, made (without messages) when there is none.
    virtual ImConversation conversation(const QString &chatter, ImConversationType type) = 0;
    virtual void loadAllConversationsFromDatabase(bool notify) = 0;
    virtual void setConversationExt(const QString &chatter, const QVariantMap &ext) = 0;
    virtual void removeConversation(const QString &chatter, bool deleteMessages, bool notify) = 0;
    virtual void removeConversations(const QStringList &chatters, bool deleteMessages, bool notify) = 0;
    virtual void removeAllConversations(bool deleteMessages, bool notify) = 0;
    // Up to count messages older than beforeMs, oldest first.
    virtual QList<ImMessage> loadMessages(const QString &chatter, qint64 beforeMs, int count) const = 0;
    virtual std::optional<ImMessage> message(const QString &messageId) const = 0;
    virtual void markAllMessagesAsRead(const QString &chatter) = 0;
    virtual void markMessageAsRead(const QString &chatter, const QString &messageId) = 0;
    virtual void removeMessage(const QString &chatter, const QString &messageId) = 0;
    virtual int unreadMessagesCount() const = 0;

    // Messages
    // Stores the message, returns it as accepted (id, time, state Delivering) and sends it;
    // the outcome arrives through done and didSendMessage.
    virtual ImMessage sendMessage(const ImMessage &message, ImCompletion<ImMessage> done = {}) = 0;
    virtual ImMessage resendMessage(const ImMessage &message, ImCompletion<ImMessage> done = {}) = 0;
    virtual void fetchMessageAttachment(const ImMessage &message, ImCompletion<ImMessage> done = {}) = 0;
    virtual void fetchMessageThumbnail(const ImMessage &message, ImCompletion<ImMessage> done = {}) = 0;
    virtual void sendReadAck(const ImMessage &message) = 0;
    // Saves the message's extension locally only.
    virtual bool updateMessageExt(const ImMessage &message) = 0;
    // Stores a locally made message (call records) in its conversation without sending it.
    virtual bool insertMessage(const ImMessage &message) = 0;

    // Groups
    virtual QList<ImGroup> groupList() const = 0;
    virtual void fetchMyGroups(ImCompletion<QList<ImGroup>> done) = 0;
    virtual void fetchGroupInfo(const QString &groupId, bool includeMembers, ImCompletion<ImGroup> done) = 0;
    virtual void createGroup(const QString &subject, const QString &description, const QStringList &invitees,
                             const QString &welcomeMessage, const ImGroupStyleSetting &setting,
                             ImCompletion<ImGroup> done) = 0;
    virtual void addOccupants(const QStringList &usernames, const QString &groupId, const QString &welcomeMessage,
                              ImCompletion<ImGroup> done) = 0;
    virtual void removeOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void blockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void unblockOccupants(const QStringList &usernames, const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void fetchGroupBans(const QString &groupId, ImCompletion<QStringList> done) = 0;
    virtual void destroyGroup(const QString &groupId, ImDone done) = 0;
    virtual void leaveGroup(const QString &groupId, ImDone done) = 0;
    virtual void changeGroupSubject(const QString &subject, const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void blockGroup(const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void unblockGroup(const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void ignoreGroupPushNotification(const QString &groupId, bool ignore, ImCompletion<QStringList> done) = 0;
    virtual QStringList ignoredGroupIds() const = 0;
    virtual void fetchPublicGroups(const QString &cursor, int pageSize, ImCompletion<ImGroupPage> done) = 0;
    virtual void searchPublicGroup(const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void joinPublicGroup(const QString &groupId, ImCompletion<ImGroup> done) = 0;
    virtual void applyJoinPublicGroup(const QString &groupId, const QString &groupName, const QString &message,
                                      ImCompletion<ImGroup> done) = 0;
    // The owner's answers to an application.
    virtual void acceptJoinApplication(const QString &groupId, const QString &applicant, ImDone done) = 0;
    virtual void rejectJoinApplication(const QString &groupId, const QString &applicant, const QString &reason,
                                       ImDone done) = 0;

    // Chat rooms
    virtual void joinChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done) = 0;
    virtual void leaveChatroom(const QString &chatroomId, ImCompletion<ImChatroom> done) = 0;
    virtual void fetchChatroomInfo(const QString &chatroomId, ImCompletion<ImChatroom> done) = 0;
    // pageSize -1 gives all in one page.
    virtual void fetchChatroomOccupants(const QString &chatroomId, const QString &cursor, int pageSize,
                                        ImCompletion<ImOccupantPage> done) = 0;
    virtual void fetchChatrooms(const QString &cursor, int pageSize, ImCompletion<ImChatroomPage> done) = 0;
    virtual ImChatroom chatroom(const QString &chatroomId) const = 0;

    // Buddies and blacklist
    virtual QList<ImBuddy> buddyList() const = 0;
    virtual void fetchBuddyList(ImCompletion<QList<ImBuddy>> done) = 0;
    virtual void addBuddy(const QString &username, const QString &message, ImDone done) = 0;
    virtual void removeBuddy(const QString &username, bool removeFromRemote, ImDone done) = 0;
    virtual void acceptBuddyRequest(const QString &username, ImDone done) = 0;
    virtual void rejectBuddyRequest(const QString &username, const QString &reason, ImDone done) = 0;
    virtual QStringList blockedList() const = 0;
    virtual void fetchBlockedList(ImCompletion<QStringList> done) = 0;
    virtual void blockBuddy(const QString &username, int relationship, ImDone done) = 0;
    virtual void unblockBuddy(const QString &username, ImDone done) = 0;

    // Robots
    virtual QList<ImRobot> robotList() const = 0;
    virtual void fetchRobots(ImCompletion<QList<ImRobot>> done) = 0;
};
