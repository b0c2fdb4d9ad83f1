/*
 * Ends a session through one shared teardown, finishSession, which two paths reach. logout waits
 * for the IM service and goes on only when its answer counts as logged off; endSession merely
 * starts the IM logoff and tears down at once. A static initialiser also registers logout with
 * SessionLogout, so it is in place before any screen exists.
 */
#include "shell/account/KIVLogoutUtilBsn.h"

#include <QLoggingCategory>

#include "baas/Baas.h"
#include "baas/IBaasClient.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/KIVDBUtilBsn.h"
#include "core/store/SyncTimeStamps.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/ImError.h"
#include "platform/NotificationCenter.h"
#include "platform/SessionLogout.h"
#include "platform/UserDefaults.h"
#include "shell/account/AccountHooks.h"

Q_LOGGING_CATEGORY(lcLogout, "exh.account.logout")

void KIVLogoutUtilBsn::logout(bool notLoggedInCounts, ImDone imDone, BackendDone backendDone)
{
    ImClient::shared().chatManager().logoff(true, [notLoggedInCounts, imDone = std::move(imDone),
                                                   backendDone = std::move(backendDone)](const ImError &error) {
        // An empty error is a success. With notLoggedInCounts false, a UserNotLoggedIn answer
        // gives loggedOff false and the session stays; with true the same answer leads on to
        // finishSession.
        const bool loggedOff = !error || (notLoggedInCounts && error.is(ImErrorCode::UserNotLoggedIn));
        // Told of either outcome, and before the teardown, so the stored values are still there
        // during this call.
        if (imDone)
            imDone(error, loggedOff);
        if (!loggedOff) {
            qCInfo(lcLogout) << "IM logoff refused:" << error.code;
            return;
        }
        finishSession(true, backendDone);
    });
}

void KIVLogoutUtilBsn::endSession(bool unbindDeviceToken)
{
    qCInfo(lcLogout) << "session ended";
    ImChatManager &chat = ImClient::shared().chatManager();
    // An error of this logoff is only logged, because the teardown below does not depend on it.
    if (chat.isLoggedIn()) {
        chat.logoff(unbindDeviceToken, [](const ImError &error) {
            if (error)
                qCInfo(lcLogout) << "logoff answered" << error.code;
        });
    }
    finishSession(false, {});
}

void KIVLogoutUtilBsn::clearLocalData()
{
    if (const auto &clear = AccountHooksRegistry::hooks().clearPendingApplies)
        clear();
    if (!KIVDBUtilBsn::sharedDBUtilBsn().clearDBData())
        qCWarning(lcLogout) << "local tables could not all be emptied";
    // Reset together with the tables, even if emptying them failed: a kept time stamp would speak
    // for records that are gone.
    SyncTimeStamps::resetAll();
    UserDefaults::standard().synchronize();
}

void KIVLogoutUtilBsn::finishSession(bool tellBackEnd, BackendDone backendDone)
{
    // The flag changes before the tabs are refreshed, so the refresh already runs with the user
    // logged out.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    AccountHooksRegistry::checkAndSetupSubviews(AccountHooksRegistry::mainController());
    // The request takes the cookie now, before it is removed below.
    if (tellBackEnd) {
        HttpUtil::sharedManager().accountLogout(
            {},
            [backendDone](HttpOperation *, const QJsonObject &reply) {
                const int code = replyCode(reply);
                if (code == kReplyCodeSuccess)
                    qCInfo(lcLogout) << "退出登录成功";
                if (backendDone)
                    backendDone(true, code);
            },
            [backendDone](HttpOperation *, const HttpError &error) {
                qCInfo(lcLogout) << "退出登录失败:" << error.message;
                if (backendDone)
                    backendDone(false, -1);
            });
    }
    // Wiped whatever the back end answers: the next user must not see this one's data.
    clearLocalData();
    KIVAccountUtilBsn::removeStoredCredentials();
    ImClient::shared().chatManager().setAutoLoginEnabled(false);
    baasClient().setCurrentUser(QString());
    // Posted last, so that observers find the data, the credentials and the BaaS user already
    // cleared.
    NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), false);
}

namespace {
// Areas that cannot link the account screens (the IM settings) log out through this.
[[maybe_unused]] const bool g_sessionLogoutInstalled = [] {
    SessionLogout::install([](bool notLoggedInCounts, SessionLogout::Done done) {
        // The empty last argument means that the caller hears of the IM logoff only, not of the
        // back end's answer.
        KIVLogoutUtilBsn::logout(
            notLoggedInCounts,
            [done = std::move(done)](const ImError &error, bool loggedOff) {
                if (done)
                    done({error.code, error.description, loggedOff});
            },
            {});
    });
    return true;
}();
} // namespace
