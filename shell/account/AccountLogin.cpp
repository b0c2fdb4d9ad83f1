/*
 * Logs a user in twice, first at the back end and then at the IM service, and reports success only
 * when both accepted. loginWithUsername() verifies the account and stores the session, imLogin()
 * clears away a leftover IM session, and startImLogin() completes the login or calls rollBack() to
 * undo the stored part. Each ending reaches the finished callback, with the user or with nothing.
 * The steps continue in callbacks, so the options are handed on by value. updateGroupsAction()
 * stands apart and fetches user records for group members.
 */
#include "shell/account/AccountLogin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <memory>

#include "baas/Baas.h"
#include "baas/IBaasClient.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginSession.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/ImError.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/ViewController.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/KIVLogoutUtilBsn.h"

Q_LOGGING_CATEGORY(lcLogin, "exh.account.login")

namespace {
// The defaults rollBack() removes. A per-user key missing from this list would outlive a failed IM
// login.
const QStringList kSessionDefaults{SessionKeys::kLoginUserId, SessionKeys::kLoginUserRealName,
                                   SessionKeys::kLoginUserAvatar, SessionKeys::kLoginUserEnterpriseId,
                                   SessionKeys::kLoginUserEEType};

void finish(const AccountLogin::Options &options, const std::optional<LoginUserInfo> &user)
{
    if (options.finished)
        options.finished(user);
}
} // namespace

AccountLogin::Options AccountLogin::Options::withProgressOn(ViewController *screen)
{
    Options options;
    // The login may outlast the screen; the QPointer turns null then and both progress callbacks
    // do nothing.
    QPointer<ViewController> target(screen);
    options.imLoginStarted = [target] {
        if (target)
            target->showHudInView(target, StringTable::text(QStringLiteral("login.ongoing")));
    };
    options.imLoginEnded = [target] {
        if (target)
            target->hideHud();
    };
    return options;
}

void AccountLogin::loginWithUsername(const QString &encryptedName, const QString &encryptedPair, Options options)
{
    const HttpParams params{
        {QStringLiteral("p.str1"), encryptedName},
        {QStringLiteral("p.str2"), encryptedPair},
        {QStringLiteral("p.str3"), UserDefaults::standard().stringForKey(SessionKeys::kDeviceTokenAndType)},
    };
    HttpUtil::sharedManager().accountVerify(
        params,
        [encryptedName, encryptedPair, options](HttpOperation *operation, const QJsonObject &reply) {
            // The cookie comes in a reply header, not in the body. It is read first but stored
            // only once the reply has proved usable.
            const QString cookie =
                KIVAccountUtilBsn::cookieFromSetCookieHeader(operation->responseHeader("Set-Cookie"));
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                finish(options, std::nullopt);
                return;
            }
            const std::optional<LoginUserInfo> user = UtilBsn::sharedUtilBsn().accountVertifyWithResponseObject(reply);
            if (!user || user->lId <= 0) {
                // A reply without a usable record cannot start a session.
                qCWarning(lcLogin) << "login reply without a user record";
                showAlertWithMessage(StringTable::text(QStringLiteral("login.fail")));
                finish(options, std::nullopt);
                return;
            }
            // The tables may hold the last user's data (kept when a session ended without a
            // logout): only that same user gets them back.
            if (UserDefaults::standard().stringForKey(SessionKeys::kLoginUserId) != QString::number(user->lId))
                KIVLogoutUtilBsn::clearLocalData();
            // Has to follow the comparison and the clearing, which concern the last user's id and
            // tables. With 12 stored as the last id, user 15 empties the tables and user 12 keeps
            // them.
            LoginSession::store(*user, encryptedName, encryptedPair, cookie);
            // Done only on request: an empty role removes the key altogether, so no stored value
            // can be read as this user's role.
            if (options.removeMissingRole && user->eetype.isEmpty()) {
                UserDefaults::standard().removeObjectForKey(SessionKeys::kLoginUserEEType);
                UserDefaults::standard().synchronize();
            }
            // The encrypted pair also serves as the IM password. finished is not called here,
            // because the outcome is known only after the IM login.
            imLogin(*user, encryptedPair, options);
            qCDebug(lcLogin) << "\n enterpriseDegist =" << (user->enterprise ? user->enterprise->lId : 0);
        },
        [options](HttpOperation *, const HttpError &error) {
            // Nothing has been stored at this point, so there is nothing to roll back. No alert is
            // shown here; the caller learns of the failure through finished.
            qCInfo(lcLogin) << "登录失败->" << error.message;
            finish(options, std::nullopt);
        });
}

void AccountLogin::imLogin(const LoginUserInfo &user, const QString &password, Options options)
{
    ImChatManager &chat = ImClient::shared().chatManager();
    if (!chat.isLoggedIn()) {
        startImLogin(user, password, std::move(options));
        return;
    }
    // An IM session left over from before (a silent re-login that failed ended only the
    // back-end session): the service would refuse this login as already logged in.
    qCInfo(lcLogin) << "IM session left over; logging it off first";
    // The new login starts from the logoff's callback, so the two never overlap. Passing false
    // leaves the device token bound.
    chat.logoff(false, [user, password, options](const ImError &error) {
        // A failed logoff is only logged and the login is tried anyway; if that is refused, its
        // own callback rolls back and reports it.
        if (error)
            qCInfo(lcLogin) << "leftover IM logoff answered" << error.code;
        startImLogin(user, password, options);
    });
}

void AccountLogin::startImLogin(const LoginUserInfo &user, const QString &password, Options options)
{
    if (options.imLoginStarted)
        options.imLoginStarted();
    ImChatManager &chat = ImClient::shared().chatManager();
    // The IM account name is the user id in decimal: lId 15 logs in as "15".
    chat.login(QString::number(user.lId), password, [user, options](const QVariantMap &info, const ImError &error) {
        // Called before the result is examined, so a progress display closes on failure as well as
        // on success.
        if (options.imLoginEnded)
            options.imLoginEnded();
        ImChatManager &chat = ImClient::shared().chatManager();
        // An empty info map counts as a failure even when no error came with it.
        if (error || info.isEmpty()) {
            qCInfo(lcLogin) << "IM login failed:" << error.code;
            rollBack();
            showAlertWithMessage(imLoginErrorText(error));
            finish(options, std::nullopt);
            return;
        }
        // Switched on only after a successful login; SessionEnd::endSession() switches it off
        // again.
        chat.setAutoLoginEnabled(true);
        chat.setApnsNickname(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserRealName), {});
        // The import goes before the load, so that what it brings in is there to be loaded.
        chat.importDataToNewDatabase();
        chat.loadDataFromDatabase();
        chat.fetchMyGroups({});
        baasClient().setCurrentUser(QString::number(user.lId));
        NotificationCenter::defaultCenter().post(QStringLiteral("loginStateChange"), true);
        saveLastLoginUsername(user.loginname);
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        // Has to follow setIsLoginFlag(1): a login-dependent page such as PlaceholderScreen reads
        // the flag while rebuilding and would otherwise draw its logged-out face.
        AccountHooksRegistry::checkAndSetupSubviews(options.previousVC);
        // Last, so the caller finds the flag, the defaults and the screens already up to date.
        finish(options, user);
    });
}

void AccountLogin::rollBack()
{
    // Closes the back-end session while the cookie is still there, then forgets it all.
    HttpUtil::sharedManager().accountLogout({}, [](HttpOperation *, const QJsonObject &) {});
    // Does not depend on the logout's reply, which is ignored, so the local session is forgotten
    // even when the server cannot be reached.
    KIVAccountUtilBsn::removeStoredCredentials();
    auto &defaults = UserDefaults::standard();
    for (const QString &key : kSessionDefaults)
        defaults.removeObjectForKey(key);
    defaults.synchronize();
}

// Picks the alert text for a failed IM login. The two account errors prefer the service's own
// description, the three connection errors have texts of their own, and any other code gets the
// general failure text.
QString AccountLogin::imLoginErrorText(const ImError &error)
{
    switch (error.code) {
    case int(ImErrorCode::UserNotFound):
    case int(ImErrorCode::AuthenticationFailed):
        return error.description.isEmpty() ? StringTable::text(QStringLiteral("login.fail")) : error.description;
    case int(ImErrorCode::ServerNotReachable):
        return StringTable::text(QStringLiteral("error.connectServerFail"));
    case int(ImErrorCode::ServerTimeout):
        return StringTable::text(QStringLiteral("error.connectServerTimeout"));
    case int(ImErrorCode::NetworkUnavailable):
        return StringTable::text(QStringLiteral("error.connectNetworkFail"));
    default:
        return StringTable::text(QStringLiteral("login.fail"));
    }
}

QString AccountLogin::lastLoginUsernameKey()
{
    // Gives "im_lastLogin_username", one key for the whole application, so only the latest name is
    // remembered.
    return QStringLiteral("im_lastLogin_%1").arg(QStringLiteral("username"));
}

void AccountLogin::saveLastLoginUsername(const QString &loginname)
{
    // An empty name leaves the previously remembered one in place.
    if (loginname.isEmpty())
        return;
    UserDefaults::standard().setValue(lastLoginUsernameKey(), loginname);
    UserDefaults::standard().synchronize();
}

QString AccountLogin::lastLoginUsername()
{
    return UserDefaults::standard().stringForKey(lastLoginUsernameKey());
}

void AccountLogin::updateGroupsAction()
{
    ImChatManager &chat = ImClient::shared().chatManager();
    // Shared by the callbacks of all groups and kept alive until the last one is released. Each
    // answer appends its occupants and a "1", then sends the whole list so far: occupants 3 and 5,
    // then 8, send ["3","5","1"] and then ["3","5","1","8","1"]. Repeated ids are not removed.
    auto names = std::make_shared<QStringList>();
    for (const ImGroup &group : chat.groupList()) {
        chat.fetchGroupInfo(group.groupId, true, [names](const ImGroup &detail, const ImError &error) {
            // A group that failed or has no occupants sends no request; the other groups carry on.
            if (error || detail.occupants.isEmpty())
                return;
            *names << detail.occupants << QStringLiteral("1");
            const QString json = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*names)).toJson());
            HttpUtil::sharedManager().getListUserByIds(
                {{QStringLiteral("p.str1"), json}}, [](HttpOperation *, const QJsonObject &reply) {
                    const int code = replyCode(reply);
                    // Judged for each request separately, so a refused one shows its alert without
                    // stopping the others.
                    if (code != kReplyCodeSuccess) {
                        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                        return;
                    }
                    const QList<UserMini4List> users = UtilBsn::sharedUtilBsn().getListUserByIdsWithResponseObject(reply);
                    if (!TableStore::shared().merge(users, {QStringLiteral("name"), QStringLiteral("avatar")}))
                        qCWarning(lcLogin) << "mini-user rows not merged";
                });
        });
    }
}
