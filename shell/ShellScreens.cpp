/*
 * Makes the shell's screens by name through the screen registry. registerScreens() has to run
 * before login() and phoneVerification(), which have no placeholder of their own, while the tabs
 * and the call screen check the registry first. Arguments travel as a property map: the opening
 * function writes a key and the registered factory reads the same key, so both ends change
 * together. The home tab's actions and the video check do not use the registry.
 */
#include "shell/ShellScreens.h"

#include <QPointer>

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "im/ImCallManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/ScreenRegistry.h"
#include "shell/PlaceholderScreen.h"
#include "shell/account/KIVMyRelationsViewController.h"
#include "shell/account/KIVSettingsViewController.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/KIVVerifyUserCompanyViewController.h"
#include "shell/account/LoginViewController.h"
#include "shell/me/KIVProfileViewController.h"
#include "shell/me/MeScreens.h"

namespace {

// Builds a call screen from a placeholder: the call's data as properties, and buttons for the
// controls. An incoming call gets an answer and a hang-up button, an outgoing one only the hang-up
// button.
ViewController *callPlaceholder(const ImCallSession &session, bool isIncoming)
{
    auto *screen = new PlaceholderScreen(
        isIncoming ? QStringLiteral("来电") : QStringLiteral("呼叫"),
        {{QStringLiteral("session"), session.sessionId},
         {QStringLiteral("chatter"), session.remoteUsername},
         {QStringLiteral("type"), session.type == ImCallType::Video ? QStringLiteral("video") : QStringLiteral("voice")},
         {QStringLiteral("isIncoming"), isIncoming}});
    // The buttons are pressed long after this function returns, when the session reference may be
    // gone, so they hold a copy of the id.
    const QString sessionId = session.sessionId;
    // Turns null when the screen is destroyed, so the hang-up action can skip the dismissal if
    // ending the call has already removed it.
    QPointer<PlaceholderScreen> guard(screen);
    if (isIncoming) {
        screen->addAction(QStringLiteral("接听"), [sessionId] { ImClient::shared().callManager().answerCall(sessionId); });
    }
    screen->addAction(QStringLiteral("挂断"), [guard, sessionId] {
        ImClient::shared().callManager().endCall(sessionId, ImCallEndReason::HangupByUser);
        if (guard)
            guard->dismissViewController(false);
        // Posted even when the screen was already gone, so listeners still learn that the call
        // screen closed.
        NotificationCenter::defaultCenter().post(QStringLiteral("callControllerClose"));
    });
    return screen;
}

// Reads a controller back out of a property map; an object that is not a ViewController gives
// null.
ViewController *controllerIn(const QVariantMap &properties, const QString &key)
{
    return qobject_cast<ViewController *>(ScreenRegistry::objectIn(properties, key));
}

// A tab that no area has registered yet shows its title and, logged out, "登录" and "注册".
ViewController *tabOrPlaceholder(const QString &name, const QString &title, bool loginDependent)
{
    if (ScreenRegistry::has(name))
        return ScreenRegistry::make(name);
    // loginDependent shapes only this placeholder; a registered screen is made without it and
    // decides its own faces.
    return new PlaceholderScreen(title, {}, loginDependent);
}

// One shared slot, created on first use. Returning a reference lets setCanVideo() write the same
// object that canVideo() reads.
std::function<bool()> &videoCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void ShellScreens::registerScreens()
{
    // After this, profile() finds a registered screen and no longer falls back to its placeholder.
    ScreenRegistry::add(QStringLiteral("KIVProfileViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVProfileViewController; });
    ScreenRegistry::add(QStringLiteral("LoginViewController"), [](const QVariantMap &properties) -> ViewController * {
        auto *login = new LoginViewController;
        // The counterpart of login(), which wraps the pointer with ScreenRegistry::object() under
        // this same key.
        login->setPreviousVC(controllerIn(properties, QStringLiteral("previousVC")));
        return login;
    });
    ScreenRegistry::add(QStringLiteral("KIVVerifyPhoneNumberViewController"),
                        [](const QVariantMap &properties) -> ViewController * {
                            auto *verification = new KIVVerifyPhoneNumberViewController;
                            // toInt() gives 0 when the caller left the key out.
                            // phoneVerification(1) arrives here as 1.
                            verification->setOperationFlag(properties.value(QStringLiteral("operationFlag")).toInt());
                            return verification;
                        });
    ScreenRegistry::add(QStringLiteral("KIVMyRelationsViewController"),
                        [](const QVariantMap &properties) -> ViewController * {
                            auto *relations = new KIVMyRelationsViewController;
                            relations->setOperationFlag(properties.value(QStringLiteral("operationFlag")).toInt());
                            return relations;
                        });
    // A chat invitation opens it by name with the proposed enterprise; its own title stands.
    ScreenRegistry::add(QStringLiteral("KIVVerifyUserCompanyViewController"),
                        [](const QVariantMap &properties) -> ViewController * {
                            auto *verify = new KIVVerifyUserCompanyViewController;
                            // Missing values become 0 for the two numbers and an empty string for
                            // the name, so a caller may pass only some of them.
                            verify->setType(properties.value(QStringLiteral("type")).toInt());
                            verify->setCompanyName(properties.value(QStringLiteral("companyName")).toString());
                            verify->setOperationFlag(properties.value(QStringLiteral("operationFlag")).toInt());
                            return verify;
                        });
    ScreenRegistry::add(QStringLiteral("KIVSettingsViewController"),
                        [](const QVariantMap &) -> ViewController * { return new KIVSettingsViewController; });
    MeScreens::registerScreens();
}

ViewController *ShellScreens::exhibitionHome()
{
    // Passes false, so this placeholder, unlike those of the other three tabs, shows the same face
    // whether or not somebody is logged in.
    return tabOrPlaceholder(QStringLiteral("KIVExhibitionFirstViewController"), QStringLiteral("找"), false);
}

ViewController *ShellScreens::chatList()
{
    return tabOrPlaceholder(QStringLiteral("ChatListViewController"), QStringLiteral("消息"), true);
}

ViewController *ShellScreens::contacts()
{
    return tabOrPlaceholder(QStringLiteral("ContactsViewController"), QStringLiteral("通讯录"), true);
}

ViewController *ShellScreens::profile()
{
    return tabOrPlaceholder(QStringLiteral("KIVProfileViewController"), QStringLiteral("我"), true);
}

ViewController *ShellScreens::login(ViewController *previous)
{
    return ScreenRegistry::make(QStringLiteral("LoginViewController"),
                                {{QStringLiteral("previousVC"), ScreenRegistry::object(previous)}});
}

ViewController *ShellScreens::phoneVerification(int operationFlag)
{
    return ScreenRegistry::make(QStringLiteral("KIVVerifyPhoneNumberViewController"),
                                {{QStringLiteral("operationFlag"), operationFlag}});
}

ViewController *ShellScreens::callScreen(const ImCallSession &session, bool isIncoming)
{
    // Looked up on each call, so a call screen registered later takes over from the next call on.
    // The registered screen receives the id as "sessionId", whereas the placeholder lists it as
    // "session".
    if (!ScreenRegistry::has(QStringLiteral("CallViewController")))
        return callPlaceholder(session, isIncoming);
    return ScreenRegistry::make(
        QStringLiteral("CallViewController"),
        {{QStringLiteral("sessionId"), session.sessionId},
         {QStringLiteral("chatter"), session.remoteUsername},
         {QStringLiteral("type"), session.type == ImCallType::Video ? QStringLiteral("video") : QStringLiteral("voice")},
         {QStringLiteral("isIncoming"), isIncoming}});
}

void ShellScreens::searchExhibition(ViewController *home)
{
    // The built home tab is tried by its concrete class, any other one by the interface. A null or
    // unrelated controller fails both casts and nothing happens.
    if (auto *first = dynamic_cast<KIVExhibitionFirstViewController *>(home))
        first->searchExhibition();
    else if (auto *other = dynamic_cast<ExhibitionHomeScreen *>(home))
        other->searchExhibition();
}

void ShellScreens::qrScanAction(ViewController *home)
{
    // Same two-step search as in searchExhibition(); a home tab answering one action should be
    // reachable for the other in the same way.
    if (auto *first = dynamic_cast<KIVExhibitionFirstViewController *>(home))
        first->qrScanAction();
    else if (auto *other = dynamic_cast<ExhibitionHomeScreen *>(home))
        other->qrScanAction();
}

// Runs the installed check anew on each call and keeps no result, so the answer can change while
// the application runs.
bool ShellScreens::canVideo()
{
    // A desktop has no camera permission to ask for; a set check decides otherwise.
    return videoCheck() ? videoCheck()() : true;
}

void ShellScreens::setCanVideo(std::function<bool()> check)
{
    // Replaces the earlier check; setting an empty function brings back the default answer of
    // true.
    videoCheck() = std::move(check);
}
