// The application-wide listener side of the root screen: messages, friends, groups,
// calls and the loss of the session.
#include "shell/MainViewController.h"

#include <QLoggingCategory>
#include <QSet>

#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "im/ImCallManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "shell/DesktopServices.h"
#include "chat/SenderProfiles.h"
#include "shell/account/KIVLogoutUtilBsn.h"
#include "shell/ShellScreens.h"
#include "shell/ShellTexts.h"

Q_LOGGING_CATEGORY(lcListener, "exh.listener")

namespace {

// Chats that no friend-list change may remove: customer service and the robots.
const QString kCustomerService = QStringLiteral("1");

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// Only the title is looked up by key here; message and button labels must arrive as finished text.
// The handler receives just the index of the pressed button, and with no handler the request's
// onButton stays unset.
void alert(const QString &titleKey, const QString &message, QStringList buttons,
           std::function<void(int)> onButton = {})
{
    AlertRequest request;
    request.title = ShellTexts::text(titleKey);
    request.message = message;
    request.buttons = std::move(buttons);
    if (onButton)
        request.onButton = [onButton](int index, const QStringList &) { onButton(index); };
    Alerts::presenter().present(std::move(request));
}

// Turns a message into one line for a notification. Only the first body counts: text is returned
// as it is, the four media types give a fixed label, and a message with no body or another body
// type gives an empty string.
QString bodyText(const ImMessage &message)
{
    if (message.bodies.isEmpty())
        return {};
    const ImMessageBody &body = message.bodies.first();
    switch (body.type) {
    case ImBodyType::Text:
        return body.text;
    case ImBodyType::Image:
        return ShellTexts::text(QStringLiteral("message.image"));
    case ImBodyType::Video:
        return ShellTexts::text(QStringLiteral("message.video"));
    case ImBodyType::Location:
        return ShellTexts::text(QStringLiteral("message.location"));
    case ImBodyType::Voice:
        return ShellTexts::text(QStringLiteral("message.voice"));
    default:
        return {};
    }
}

bool isRobot(const QString &username)
{
    return RobotManager::sharedInstance().isRobotWithUsername(username);
}

} // namespace

// Removes both registrations before adding them, so calling this again does not leave the
// controller registered twice and hearing an event two times. m_listeningForCalls has to change
// together with the call manager registration, because isListeningForCalls() reports the flag and
// does not ask the manager.
void MainViewController::registerNotifications()
{
    unregisterNotifications();
    chat().addListener(static_cast<ImChatListener *>(this));
    ImClient::shared().callManager().addListener(static_cast<ImCallListener *>(this));
    m_listeningForCalls = true;
}

void MainViewController::unregisterNotifications()
{
    chat().removeListener(static_cast<ImChatListener *>(this));
    ImClient::shared().callManager().removeListener(static_cast<ImCallListener *>(this));
    m_listeningForCalls = false;
}

void MainViewController::reloadContacts()
{
    // readyTab makes a tab that still waits for its face choose it first, so the reload reaches a
    // set-up screen. When screenAs yields no contacts screen, the reload is skipped.
    if (auto *contacts = screenAs<ContactsScreen>(readyTab(m_contactsVC)))
        contacts->reloadDataSource();
}

void MainViewController::reloadApplyView()
{
    if (auto *contacts = screenAs<ContactsScreen>(readyTab(m_contactsVC)))
        contacts->reloadApplyView();
}

void MainViewController::reloadGroupView()
{
    if (auto *contacts = screenAs<ContactsScreen>(readyTab(m_contactsVC)))
        contacts->reloadGroupView();
}

void MainViewController::refreshChatList()
{
    if (auto *list = screenAs<ChatListScreen>(readyTab(m_chatListVC)))
        list->refreshDataSource();
}

// Looks only at the ignored group ids. didReceiveMessage asks it for group and chat room messages
// alone, so one-to-one messages are never muted here.
bool MainViewController::needShowNotification(const QString &chatter) const
{
    return !chat().ignoredGroupIds().contains(chatter);
}

void MainViewController::didUpdateConversationList(const QList<ImConversation> &)
{
    setupUnreadMessageCount();
    refreshChatList();
}

// Offline messages only leave their senders' profiles in the store: no sound and no notification
// for a backlog. The unread badge is recounted when didFinishedReceiveOfflineMessages arrives.
void MainViewController::didReceiveOfflineMessages(const QList<ImMessage> &messages)
{
    for (const ImMessage &message : messages)
        SenderProfiles::storeFromMessage(message, TableStore::shared());
}

void MainViewController::didReceiveMessage(const ImMessage &message)
{
    // Stored before the mute check, so senders in ignored groups are recorded too, although their
    // messages stay silent.
    SenderProfiles::storeFromMessage(message, TableStore::shared());
    if (message.messageType != ImConversationType::Chat && !needShowNotification(message.conversationChatter))
        return;
    // In the background the notification carries the sound; in the other states the ringer plays
    // it directly. Both paths take their slot from m_ringer, so a burst that spans a state change
    // still keeps the quiet interval.
    if (AppState::current() == AppRunState::Background)
        showNotificationWithMessage(message);
    else
        playSoundAndVibration();
}

void MainViewController::didReceiveCmdMessage(const ImMessage &message)
{
    SenderProfiles::storeFromCommand(message, TableStore::shared());
}

void MainViewController::showNotificationWithMessage(const ImMessage &message)
{
    LocalNotification notification;
    // Without push options the notification reveals neither sender nor content, only the general
    // new-message text.
    if (!chat().pushOptions()) {
        notification.alertBody = ShellTexts::text(QStringLiteral("receiveMessage"));
    } else {
        const QString text = bodyText(message);
        QString title;
        // The sender's name travels in the message's own ext data. If that does not parse, the
        // title stays empty and the branches below may still fill it.
        if (const auto profile = SenderProfiles::parse(message.ext.value(MessageExtKeys::userInfo()).toString()))
            title = profile->name;
        if (message.messageType == ImConversationType::GroupChat) {
            for (const ImGroup &group : chat().groupList()) {
                if (group.groupId == message.conversationChatter) {
                    // Sender "Ann" in group "Sales" gives "Ann(Sales)", and an unknown sender
                    // gives "Sales". If the group is not in the list, the title remains whatever
                    // the profile gave.
                    title = title.isEmpty() ? group.subject : QStringLiteral("%1(%2)").arg(title, group.subject);
                    break;
                }
            }
        } else if (message.messageType == ImConversationType::ChatRoom) {
            // Names of joined chat rooms are kept in the user defaults under a key per login name,
            // as a map from room id to room name. A room found there replaces the profile title
            // with groupSenderName and the room name; for others the title is kept.
            const QString key = QStringLiteral("OnceJoinedChatrooms_%1")
                                    .arg(chat().loginInfo().value(QStringLiteral("username")).toString());
            const QVariantMap rooms = UserDefaults::standard().value(key).toMap();
            if (rooms.contains(message.conversationChatter))
                title = QStringLiteral("%1(%2)").arg(message.groupSenderName,
                                                     rooms.value(message.conversationChatter).toString());
        }
        // An empty title falls back to the general text even when the body is readable. Otherwise
        // "Ann" and "hello" become "Ann:hello", and a body type without a label leaves just
        // "Ann:".
        notification.alertBody = title.isEmpty() ? ShellTexts::text(QStringLiteral("receiveMessage"))
                                                 : QStringLiteral("%1:%2").arg(title, text);
    }
    notification.alertAction = ShellTexts::text(QStringLiteral("open"));
    // This uses up the slot as well as asking for it. With a sound less than 3 seconds ago the
    // notification is still scheduled, but silently.
    notification.hasSound = m_ringer.takeSoundSlot();
    // didReceiveLocalNotification reads these two keys when the notification is tapped, so a
    // renamed key must change on both sides.
    notification.userInfo = {{QStringLiteral("MessageType"), int(message.messageType)},
                             {QStringLiteral("ConversationChatter"), message.conversationChatter}};
    LocalNotifications::presenter().schedule(notification);
}

void MainViewController::didReceiveBuddyRequest(const QString &username, const QString &)
{
    playSoundAndVibration();
    // Unlike messages, which notify only in the background, a friend request notifies in any state
    // other than Active. The sound has already been requested above, so this notification takes no
    // slot of its own.
    if (AppState::current() != AppRunState::Active) {
        LocalNotification notification;
        notification.alertBody = ShellTexts::format(QStringLiteral("friend.somebodyAddWithName"), {username});
        notification.alertAction = ShellTexts::text(QStringLiteral("open"));
        LocalNotifications::presenter().schedule(notification);
    }
    reloadApplyView();
}

// Only names whose friendship ended lose their chats; adding friends prunes nothing, so
// chats with people who are not friends (customer service, exhibitor staff) stay.
void MainViewController::didUpdateBuddyList(const QList<ImBuddy> &, const QStringList &changedUsernames, bool isAdd)
{
    if (!isAdd) {
        QStringList removed;
        for (const QString &name : changedUsernames) {
            if (!name.isEmpty())
                removed << name;
        }
        // A removal that names nobody ends here, without touching chats or reloading the contacts.
        if (removed.isEmpty())
            return;
        removeBuddies(removed);
    }
    reloadContacts();
}

void MainViewController::didRemovedByBuddy(const QString &username)
{
    removeBuddies({username});
    reloadContacts();
}

// Deletes the conversations of the given users and closes an open chat with one of them. Customer
// service and robots are filtered out first: {"1", "bob"} leaves {"bob"}, and {"1"} alone leaves
// nothing to do. Reloading the contacts is left to the callers.
void MainViewController::removeBuddies(const QStringList &usernames)
{
    QStringList chatters;
    for (const QString &name : usernames) {
        if (name != kCustomerService && !isRobot(name))
            chatters << name;
    }
    if (chatters.isEmpty())
        return;
    chat().removeConversations(chatters, true, true);
    refreshChatList();
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Works on a copy of the navigation stack, which takes effect only through setViewControllers.
    // The loop stops after the first matching chat screen, so at most one is taken out, wherever
    // it lies in the stack.
    QList<ViewController *> stack = navigation->viewControllers();
    for (int i = 0; i < stack.size(); ++i) {
        auto *screen = screenAs<ChatScreen>(stack.at(i));
        if (screen && chatters.contains(screen->chatter())) {
            stack.removeAt(i);
            navigation->setViewControllers(stack, true);
            break;
        }
    }
}

void MainViewController::didRejectedByBuddy(const QString &username)
{
    showAlertWithMessage(ShellTexts::format(QStringLiteral("friend.beRefusedToAdd"), {username}));
}

void MainViewController::didReceiveGroupInvitationFrom(const QString &, const QString &, const QString &)
{
    playSoundAndVibration();
    reloadGroupView();
}

void MainViewController::didReceiveApplyToJoinGroup(const QString &, const QString &, const QString &,
                                                    const QString &, const ImError &error)
{
    // A failed application is dropped without a sound or a reload.
    if (error)
        return;
    playSoundAndVibration();
    reloadGroupView();
}

void MainViewController::didReceiveGroupRejectFrom(const QString &, const QString &invitee, const QString &)
{
    showAlertWithMessage(ShellTexts::format(QStringLiteral("friend.beRefusedToAdd"), {invitee}));
}

void MainViewController::didReceiveAcceptApplyToJoinGroup(const QString &, const QString &groupName)
{
    showHint(ShellTexts::format(QStringLiteral("group.agreedAndJoined"), {groupName}));
}

void MainViewController::didReceiveChatroomInvitationFrom(const QString &chatroomId, const QString &inviter,
                                                          const QString &)
{
    showHint(ShellTexts::format(QStringLiteral("chatroom.somebodyInvite"), {inviter, chatroomId}));
}

// Session loss

void MainViewController::didLogin(const QVariantMap &, const ImError &error)
{
    if (!error)
        return;
    QPointer<MainViewController> self(this);
    alert(QStringLiteral("prompt"), ShellTexts::text(QStringLiteral("reconnection.retry")),
          {ShellTexts::text(QStringLiteral("reconnection.wait")), ShellTexts::text(QStringLiteral("logout"))},
          [](int index) {
              // Index 0 is the "wait" button and leaves the session as it is; the other button
              // logs out.
              if (index != 0)
                  KIVLogoutUtilBsn::endSession(true);
          });
    // Placed outside the button handler, so the chat list is told of the lost connection whichever
    // button is chosen.
    if (auto *list = screenAs<ChatListScreen>(readyTab(m_chatListVC)))
        list->isConnect(false);
}

void MainViewController::didLoginFromOtherDevice()
{
    // Logged out at once, not when the alert is answered: until then the app would go on
    // acting for a session that no longer exists.
    KIVLogoutUtilBsn::endSession(false);
    // The alert may be answered after this controller is gone; the QPointer then reads null and
    // the handler does nothing.
    QPointer<MainViewController> self(this);
    alert(QStringLiteral("prompt"), ShellTexts::text(QStringLiteral("loginAtOtherDevice")),
          {ShellTexts::text(QStringLiteral("ok"))}, [self](int) {
              if (self && self->navigationController())
                  self->navigationController()->popToRootViewController(true);
          });
}

void MainViewController::didRemovedFromServer()
{
    // As with a login on another device, the session ends before the alert is shown, so its single
    // button needs no handler.
    KIVLogoutUtilBsn::endSession(false);
    alert(QStringLiteral("prompt"), ShellTexts::text(QStringLiteral("loginUserRemoveFromServer")),
          {ShellTexts::text(QStringLiteral("ok"))});
}

void MainViewController::didServersChanged()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
}

void MainViewController::didAppkeyChanged()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
}

namespace {
// Shared by the start and the end of an automatic reconnect. The nickname is handed to the chat
// manager both times, even after a failed attempt, and its result is ignored. The user defaults
// flag suppresses only the visible hint, not the nickname update. The HUD is hidden first so that
// it does not stay up together with the hint.
void reconnectionHint(ViewController *screen, const QString &key)
{
    const QString nickname = UserDefaults::standard().stringForKey(SessionKeys::kLoginUserRealName);
    chat().setApnsNickname(nickname, [](const ImError &) {});
    if (!UserDefaults::standard().boolForKey(QStringLiteral("identifier_showreconnect_enable")))
        return;
    screen->hideHud();
    screen->showHint(ShellTexts::text(key));
}
} // namespace

void MainViewController::willAutoReconnect()
{
    reconnectionHint(this, QStringLiteral("reconnection.ongoing"));
}

void MainViewController::didAutoReconnectFinished(const ImError &error)
{
    reconnectionHint(this, error ? QStringLiteral("reconnection.fail") : QStringLiteral("reconnection.success"));
}

// Calls

bool MainViewController::canRecord()
{
    if (Microphone::permitted())
        return true;
    alert(QStringLiteral("setting.microphoneNoAuthority"), ShellTexts::text(QStringLiteral("setting.microphoneAuthority")),
          {ShellTexts::text(QStringLiteral("ok"))});
    return false;
}

void MainViewController::callOutWithChatter(const Notification &notification)
{
    // The payload type is tested before canRecord(), so a notification without a map is ignored
    // without a microphone alert.
    if (notification.object.typeId() != QMetaType::QVariantMap || !canRecord())
        return;
    const QVariantMap request = notification.object.toMap();
    const QString chatter = request.value(QStringLiteral("chatter")).toString();
    // A missing "type" reads as 0 and so means a voice call. Type 1 needs video support, and
    // without it the request is dropped silently instead of becoming a voice call; other values
    // are dropped too.
    const int type = request.value(QStringLiteral("type")).toInt();
    ImCallType callType;
    if (type == 0)
        callType = ImCallType::Voice;
    else if (type == 1 && ShellScreens::canVideo())
        callType = ImCallType::Video;
    else
        return;
    ImError error;
    const ImCallSession session = ImClient::shared().callManager().makeCall(chatter, callType, 50, &error);
    // An empty session id counts as failure even when no error is set, so no call screen opens
    // without a session.
    if (error || session.sessionId.isEmpty()) {
        alert(QStringLiteral("error"), error.description, {ShellTexts::text(QStringLiteral("ok"))});
        return;
    }
    presentCallScreen(session, false);
}

void MainViewController::presentCallScreen(const ImCallSession &session, bool isIncoming)
{
    // The controller stops listening before the call screen opens, so status changes during the
    // call do not come back to callSessionStatusChanged. callControllerClose() restores the
    // registration, and without it later incoming calls would go unnoticed here.
    ImClient::shared().callManager().removeListener(static_cast<ImCallListener *>(this));
    m_listeningForCalls = false;
    presentViewController(ShellScreens::callScreen(session, isIncoming), false);
}

void MainViewController::callControllerClose()
{
    // Removing before adding leaves one registration even if the controller was still listening
    // when the close arrived.
    ImCallManager &calls = ImClient::shared().callManager();
    calls.removeListener(static_cast<ImCallListener *>(this));
    calls.addListener(static_cast<ImCallListener *>(this));
    m_listeningForCalls = true;
}

void MainViewController::callSessionStatusChanged(const ImCallSession &session, ImCallEndReason, const ImError &)
{
    // Outgoing calls are presented by callOutWithChatter, so only incoming ones that have reached
    // Connected are handled here.
    if (session.status != ImCallStatus::Connected || !session.isIncoming)
        return;
    const bool pickerOpen = UserDefaults::standard().boolForKey(QStringLiteral("isShowPicker"));
    // With the image picker open, canRecord() is not evaluated, so its alert does not appear over
    // the picker. A video call must also find the app active and video available; a voice call is
    // taken in any app state.
    bool take = !pickerOpen && canRecord();
    if (take && session.type == ImCallType::Video)
        take = AppState::current() == AppRunState::Active && ShellScreens::canVideo();
    if (!take) {
        qCInfo(lcListener) << "incoming call ended unanswered:" << session.sessionId;
        // A call that cannot be taken is ended explicitly with the hang-up reason, so it does not
        // stay open with no screen for it.
        ImClient::shared().callManager().endCall(session.sessionId, ImCallEndReason::HangupByUser);
        return;
    }
    presentCallScreen(session, true);
    // The call screen now covers the chat on top of the stack, if there is one, and that chat is
    // told it is out of sight.
    if (NavigationController *navigation = navigationController()) {
        if (auto *chatScreen = screenAs<ChatScreen>(navigation->topViewController()))
            chatScreen->setIsInvisible(true);
    }
}
