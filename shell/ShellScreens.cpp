#include "shell/ShellScreens.h"

#include <QPointer>

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "im/ImCallManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/LoginViewController.h"
#include "shell/me/KIVProfileViewController.h"
#include "shell/PlaceholderScreen.h"

namespace {

ViewController *callPlaceholder(const ImCallSession &session, bool isIncoming)
{
    auto *screen = new PlaceholderScreen(
        isIncoming ? QStringLiteral("来电") : QStringLiteral("呼叫"),
        {{QStringLiteral("session"), session.sessionId},
         {QStringLiteral("chatter"), session.remoteUsername},
         {QStringLiteral("type"), session.type == ImCallType::Video ? QStringLiteral("video") : QStringLiteral("voice")},
         {QStringLiteral("isIncoming"), isIncoming}});
    const QString sessionId = session.sessionId;
    QPointer<PlaceholderScreen> guard(screen);
    if (isIncoming) {
        screen->addAction(QStringLiteral("接听"), [sessionId] { ImClient::shared().callManager().answerCall(sessionId); });
    }
    screen->addAction(QStringLiteral("挂断"), [guard, sessionId] {
        ImClient::shared().callManager().endCall(sessionId, ImCallEndReason::HangupByUser);
        if (guard)
            guard->dismissViewController(false);
        NotificationCenter::defaultCenter().post(QStringLiteral("callControllerClose"));
    });
    return screen;
}

// The screens built so far, placeholders for the rest.
ShellScreenFactory placeholders()
{
    ShellScreenFactory f;
    f.exhibitionHome = [] { return new KIVExhibitionFirstViewController; };
    f.chatList = [] { return new PlaceholderScreen(QStringLiteral("消息"), {}, true); };
    f.contacts = [] { return new PlaceholderScreen(QStringLiteral("通讯录"), {}, true); };
    f.profile = [] { return new KIVProfileViewController; };
    f.login = [](ViewController *previous) {
        auto *login = new LoginViewController;
        login->setPreviousVC(previous);
        return login;
    };
    f.phoneVerification = [](int operationFlag) {
        auto *verification = new KIVVerifyPhoneNumberViewController;
        verification->setOperationFlag(operationFlag);
        return verification;
    };
    f.contactsAction = [] { return new PlaceholderScreen(QStringLiteral("交换名片")); };
    f.companyNews = [](int exhibitionId) {
        return new PlaceholderScreen(QStringLiteral("行业热点"), {{QStringLiteral("exhibitionId"), exhibitionId}});
    };
    f.forumTypeList = [] { return new PlaceholderScreen(QStringLiteral("企业论坛")); };
    f.callScreen = callPlaceholder;
    return f;
}

std::function<bool()> &videoCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

ShellScreenFactory &ShellScreens::factory()
{
    static ShellScreenFactory instance = placeholders();
    return instance;
}

void ShellScreens::resetFactory()
{
    factory() = placeholders();
}

void ShellScreens::searchExhibition(ViewController *home)
{
    if (auto *first = dynamic_cast<KIVExhibitionFirstViewController *>(home))
        first->searchExhibition();
    else if (auto *other = dynamic_cast<ExhibitionHomeScreen *>(home))
        other->searchExhibition();
}

void ShellScreens::qrScanAction(ViewController *home)
{
    if (auto *first = dynamic_cast<KIVExhibitionFirstViewController *>(home))
        first->qrScanAction();
    else if (auto *other = dynamic_cast<ExhibitionHomeScreen *>(home))
        other->qrScanAction();
}

bool ShellScreens::canVideo()
{
    // A desktop has no camera permission to ask for; a set check decides otherwise.
    return videoCheck() ? videoCheck()() : true;
}

void ShellScreens::setCanVideo(std::function<bool()> check)
{
    videoCheck() = std::move(check);
}
