#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>

#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "platform/widgets/TabBarController.h"
#include "shell/NewMessageRinger.h"
#include "ui/XXTabBarView.h"


struct Notification;

// The root screen: four tabs under the custom tab bar, the centre "+" compose pop-up, the
// two badges, and the application-wide listener of the IM client's chat and call managers.
// Made once and kept for the whole run, logged in or not.
class MainViewController : public TabBarController,
                           public XXTabBarViewDelegate,
                           public ImChatListener,
                           public ImCallListener
{
public:
    explicit MainViewController(QWidget *parent = nullptr);
    ~MainViewController() override;

    ViewController *findingVC() const { return m_findingVC; }
    ViewController *chatListVC() const { return m_chatListVC; }
    ViewController *contactsVC() const { return m_contactsVC; }
    ViewController *profileVC() const { return m_profileVC; }
    XXTabBarView *tabBarView() const { return m_tabBarView; }
    QPushButton *searchExhibitionBtn() const { return m_searchExhibitionBtn; }

    // Tells every login-dependent tab to show its logged-in or logged-out face.
    void checkAndSetupSubviews();
    // The same at launch, without holding up the first screen: the tab on screen chooses its
    // face now, the hidden tabs one by one once the home tab has painted its first content
    // (right after the root's first paint for a home that does not say, and at most
    // kFacesFallbackMs after that paint), and any of them at once when it is shown, told of an
    // event or told again before that.
    void checkAndSetupSubviewsAtLaunch();
    static constexpr int kFacesFallbackMs = 1000;
    // Whether a hidden tab still waits to choose its face.
    bool hasPendingFaces() const { return !m_pendingFaces.isEmpty(); }
    void setupUnreadMessageCount();
    void setupUntreatedApplyCount();
    void networkChanged(ImConnectionState state);

    // The compose pop-up's entry with the given index, as its select block does.
    void openComposeEntry(int index);
    void playSoundAndVibration() { m_ringer.playSoundAndVibration(); }
    NewMessageRinger &ringer() { return m_ringer; }
    bool needShowNotification(const QString &chatter) const;
    // Back to the root on the messages tab; an open chat's image picker is closed first.
    void jumpToChatList();
    // A tapped message notification ({"MessageType", "ConversationChatter"}): an open chat's
    // image picker is closed first, then the chat of that partner shows, replacing a chat
    // with another partner; without a partner, the messages tab shows.
    void didReceiveLocalNotification(const QVariantMap &userInfo);
    bool canRecord();
    // Whether the controller hears the call manager now (off while its call screen is open).
    bool isListeningForCalls() const { return m_listeningForCalls; }

    // XXTabBarViewDelegate
    void tabBarViewDidSelectedButtonFrom(XXTabBarView *, int from, int to) override;
    void tabBarViewSendStatus(XXTabBarView *) override;

    // ImChatListener
    void didUpdateConversationList(const QList<ImConversation> &) override;
    void didUnreadMessagesCountChanged() override { setupUnreadMessageCount(); }
    void didFinishedReceiveOfflineMessages() override { setupUnreadMessageCount(); }
    void didReceiveOfflineMessages(const QList<ImMessage> &messages) override;
    void didReceiveMessage(const ImMessage &message) override;
    void didReceiveCmdMessage(const ImMessage &message) override;
    void didLogin(const QVariantMap &, const ImError &error) override;
    void didReceiveBuddyRequest(const QString &username, const QString &message) override;
    void didUpdateBuddyList(const QList<ImBuddy> &, const QStringList &changedUsernames, bool isAdd) override;
    void didRemovedByBuddy(const QString &username) override;
    void didAcceptedByBuddy(const QString &) override { reloadContacts(); }
    void didRejectedByBuddy(const QString &username) override;
    void didAcceptBuddySucceed(const QString &) override { reloadContacts(); }
    void didReceiveGroupInvitationFrom(const QString &, const QString &, const QString &) override;
    void didReceiveApplyToJoinGroup(const QString &, const QString &, const QString &, const QString &,
                                    const ImError &error) override;
    void didReceiveGroupRejectFrom(const QString &, const QString &invitee, const QString &) override;
    void didReceiveAcceptApplyToJoinGroup(const QString &, const QString &groupName) override;
    void didReceiveChatroomInvitationFrom(const QString &chatroomId, const QString &inviter, const QString &) override;
    void didLoginFromOtherDevice() override;
    void didRemovedFromServer() override;
    void didServersChanged() override;
    void didAppkeyChanged() override;
    void willAutoReconnect() override;
    void didAutoReconnectFinished(const ImError &error) override;

    // ImCallListener
    void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason, const ImError &error) override;

    // How the compose pop-up opens: over a host with (title, icon) entries, reporting the
    // chosen index. The ui pop-up by default.
    using ComposeMenu = std::function<void(QWidget *host, const QList<QPair<QString, QString>> &entries,
                                           std::function<void(int index)> select)>;
    static void setComposeMenu(ComposeMenu menu);

protected:
    bool event(QEvent *event) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void registerNotifications();
    void unregisterNotifications();
    void setupTabBarView();
    void setupAllChildViewControllers();
    void setupChildViewController(ViewController *controller, const QString &title, const QString &imageName,
                                  const QString &selectedImageName);
    void setupBarItems();
    void showBarItemsForTab(int tag);
    void reloadContacts();
    void reloadApplyView();
    void reloadGroupView();
    void refreshChatList();
    void removeBuddies(const QStringList &usernames);
    void showNotificationWithMessage(const ImMessage &message);
    void callOutWithChatter(const Notification &notification);
    void callControllerClose();
    void presentCallScreen(const ImCallSession &session, bool isIncoming);
    void hideTopChatImagePicker();
    void selectChatListTab();
    // The tab, its face chosen first if it was still waiting.
    ViewController *readyTab(ViewController *tab);
    void setupNextPendingFace();
    // Starts the hidden tabs' faces once the launch no longer needs to wait.
    void releasePendingFaces();

    QPointer<ViewController> m_chatListVC;
    QPointer<ViewController> m_contactsVC;
    QPointer<ViewController> m_profileVC;
    QPointer<ViewController> m_findingVC;
    QPointer<QPushButton> m_searchExhibitionBtn;
    XXTabBarView *m_tabBarView = nullptr;
    NewMessageRinger m_ringer;
    bool m_listeningForCalls = false;
    bool m_building = false;
    bool m_painted = false;
    bool m_waitForHome = false;   // the home tab says when its first content is painted
    bool m_homeShown = false;     // ... and it has
    bool m_fallbackDue = false;   // or it has taken too long
    bool m_facesReleased = false;
    QList<QPointer<ViewController>> m_pendingFaces;
};
