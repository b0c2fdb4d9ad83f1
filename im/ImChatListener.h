/*
 * Declares the callbacks that report session, message, buddy, group and chat room events. A class
 * derives from this, overrides what it needs and registers through ImChatManager::addListener.
 * Most data comes by reference, so a handler that needs it after returning has to keep a copy.
 * Because the bodies are empty, a method whose signature differs slightly would compile and never
 * be called; marking it override lets the compiler catch that.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "im/ImTypes.h"

// Events of the chat manager. Every method has an empty default so a listener
// overrides only what it handles. All calls arrive on the main thread.
class ImChatListener
{
public:
    // Virtual, so deleting a listener through this base type also runs the derived destructor.
    virtual ~ImChatListener() = default;

    // Session
    virtual void willAutoLogin(const QVariantMap &loginInfo, const ImError &error) {}
    virtual void didAutoLogin(const QVariantMap &loginInfo, const ImError &error) {}
    virtual void didLogin(const QVariantMap &loginInfo, const ImError &error) {}
    virtual void didLogoff(const ImError &error) {}
    virtual void didLoginFromOtherDevice() {}
    virtual void didRemovedFromServer() {}
    virtual void didServersChanged() {}
    virtual void didAppkeyChanged() {}
    virtual void willAutoReconnect() {}
    virtual void didAutoReconnectFinished(const ImError &error) {}
    // Passes the ImConnectionState itself, where ImChatManager::isConnected() gives only yes or
    // no.
    virtual void didConnectionStateChanged(ImConnectionState state) {}
    virtual void didBindDeviceWithError(const ImError &error) {}

    // Messages and conversations
    // Before a message is sent or resent; the listener may change its extension.
    virtual void willSendMessage(ImMessage &message) {}
    // The outcome of ImChatManager::sendMessage arrives here as well as in that call's done
    // callback, so the same work placed in both would run twice.
    virtual void didSendMessage(const ImMessage &message, const ImError &error) {}
    // Brings the id and chatter instead of the message; ImChatManager::message() looks it up by id
    // and may return nothing.
    virtual void didFailToSendMessage(const QString &messageId, const QString &chatter, const ImError &error) {}
    virtual void didReceiveMessage(const ImMessage &message) {}
    virtual void didReceiveCmdMessage(const ImMessage &message) {}
    // Takes a list where didReceiveMessage takes a single message, so a listener that wants both
    // kinds has to override both.
    virtual void didReceiveOfflineMessages(const QList<ImMessage> &messages) {}
    virtual void didReceiveOfflineCmdMessages(const QList<ImMessage> &messages) {}
    // Carries no messages; a handler that needs them here has to gather them in
    // didReceiveOfflineMessages.
    virtual void didFinishedReceiveOfflineMessages() {}
    virtual void didFinishedReceiveOfflineCmdMessages() {}
    virtual void didReceiveHasReadResponse(const QString &messageId, const QString &from) {}
    virtual void didMessageAttachmentsStatusChanged(const ImMessage &message, const ImError &error) {}
    virtual void didUpdateConversationList(const QList<ImConversation> &conversations) {}
    // Carries no number; ImChatManager::unreadMessagesCount() gives it.
    virtual void didUnreadMessagesCountChanged() {}

    // Buddies and blacklist
    virtual void didReceiveBuddyRequest(const QString &username, const QString &message) {}
    // Additions and removals share this method, so a handler has to test isAdd before it uses
    // changedUsernames.
    virtual void didUpdateBuddyList(const QList<ImBuddy> &buddies, const QStringList &changedUsernames, bool isAdd) {}
    virtual void didRemovedByBuddy(const QString &username) {}
    virtual void didAcceptedByBuddy(const QString &username) {}
    virtual void didRejectedByBuddy(const QString &username) {}
    virtual void didAcceptBuddySucceed(const QString &username) {}
    virtual void didUpdateBlockedList(const QStringList &blockedList) {}

    // Groups
    virtual void didReceiveGroupInvitationFrom(const QString &groupId, const QString &inviter, const QString &message) {}
    virtual void didAcceptInvitationFromGroup(const ImGroup &group, const ImError &error) {}
    virtual void didReceiveGroupRejectFrom(const QString &groupId, const QString &invitee, const QString &reason) {}
    // The owner answers through acceptJoinApplication or rejectJoinApplication, which need the
    // groupId and applicant given here.
    virtual void didReceiveApplyToJoinGroup(const QString &groupId, const QString &groupName, const QString &applicant,
                                            const QString &reason, const ImError &error) {}
    virtual void didReceiveRejectApplyToJoinGroup(const QString &groupId, const QString &groupName,
                                                  const QString &reason, const ImError &error) {}
    virtual void didReceiveAcceptApplyToJoinGroup(const QString &groupId, const QString &groupName) {}
    virtual void didLeaveGroup(const ImGroup &group, ImLeaveReason reason, const ImError &error) {}
    virtual void didUpdateGroupList(const QList<ImGroup> &groups, const ImError &error) {}
    virtual void groupDidUpdateInfo(const ImGroup &group, const ImError &error) {}
    // Brings group ids, as ImChatManager::ignoredGroupIds() does, not ImGroup objects.
    virtual void didIgnoreGroupPushNotification(const QStringList &ignoredGroupIds, const ImError &error) {}

    // Chat rooms
    virtual void beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason reason) {}
    // Names one user, as the leave event does, so a handler can adjust an occupant list entry by
    // entry.
    virtual void chatroomOccupantDidJoin(const ImChatroom &chatroom, const QString &username) {}
    virtual void chatroomOccupantDidLeave(const ImChatroom &chatroom, const QString &username) {}
    virtual void didReceiveChatroomInvitationFrom(const QString &chatroomId, const QString &inviter,
                                                  const QString &message) {}
};
