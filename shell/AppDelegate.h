#pragma once

#include <QPointer>
#include <QVariantMap>

#include <memory>

#include "im/ImChatListener.h"
#include "im/ImClient.h"
#include "platform/widgets/NavigationController.h"
#include "shell/MainViewController.h"

class PhoneWindow;
class QObject;

// The application delegate: launch, the root screen, the IM client's start and the
// session events that belong to the application as a whole. One for the whole run; it
// owns the window and the one main controller.
class AppDelegate : public ImChatListener
{
public:
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate &) = delete;
    AppDelegate &operator=(const AppDelegate &) = delete;

    // The running delegate, or null before one exists.
    static AppDelegate *shared();

    // The launch steps in their order; launchOptions may hold "remoteNotification".
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions = {});

    PhoneWindow *window() const { return m_window.get(); }
    MainViewController *mainController() const { return m_mainController; }
    NavigationController *navigationController() const { return m_navigation; }

    // Re-installs the root screen and refreshes the tabs' faces.
    void loginStateChange();
    // A phone's application events, as the desktop window produces them.
    void applicationEvent(ImAppEvent event);
    // The payload of a push that opened the application.
    void didReceiveRemoteNotification(const QVariantMap &payload);
    // The silent back-end login with the stored, already enciphered credentials.
    void loginWithUsername(const QString &username, const QString &password);
    void keepLoginState();

    // ImChatListener
    void willAutoLogin(const QVariantMap &loginInfo, const ImError &error) override;
    void didAutoLogin(const QVariantMap &loginInfo, const ImError &error) override;
    void didReceiveBuddyRequest(const QString &username, const QString &message) override;
    void didLeaveGroup(const ImGroup &group, ImLeaveReason reason, const ImError &error) override;
    void didReceiveRejectApplyToJoinGroup(const QString &groupId, const QString &groupName, const QString &reason,
                                          const ImError &error) override;
    void didReceiveApplyToJoinGroup(const QString &groupId, const QString &groupName, const QString &applicant,
                                    const QString &reason, const ImError &error) override;
    void didAcceptInvitationFromGroup(const ImGroup &group, const ImError &error) override;
    void didConnectionStateChanged(ImConnectionState state) override;

private:
    void setupAppearance();
    void setupLocalDataBase();
    void imApplicationDidFinishLaunching(const QVariantMap &launchOptions);
    void registerRemoteNotification();
    void didRegisterForRemoteNotifications(const QByteArray &token);
    void didFailToRegisterForRemoteNotifications(const QString &error);
    void registerIMNotification();
    void unRegisterIMNotification();
    void setupNotifiers();
    void autoLoginFailed();
    void silentLoginFailed();
    void endImSessionBehindLoggedOutApp();

    // The two halves of the launch's automatic login: the IM client's own and the silent
    // back-end login it starts. The app counts as logged in only when both succeed.
    enum class AutoLoginHalf { Idle, Running, Succeeded, Failed };
    AutoLoginHalf m_imAutoLogin = AutoLoginHalf::Idle;
    AutoLoginHalf m_backEndAutoLogin = AutoLoginHalf::Idle;

    std::unique_ptr<PhoneWindow> m_window;
    QPointer<NavigationController> m_navigation;
    QPointer<MainViewController> m_mainController;
    std::unique_ptr<QObject> m_lifeline; // observer identity and window event filter
};
