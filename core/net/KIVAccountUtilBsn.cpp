/*
 * Renews an expired login without the user. HttpUtil calls globalReplyHook after each reply it
 * could read; when the code says the login has expired, the hook sends the stored name and
 * password through keepLoginWithUsername, which stores the new cookie and user on success. One
 * shared flag keeps a burst of expired replies from starting several logins at once.
 */
#include "core/net/KIVAccountUtilBsn.h"

#include "core/net/HttpUtil.h"
#include "core/net/LoginSession.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/model/UtilBsn.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcAccount, "exh.account")

KIVAccountUtilBsn &KIVAccountUtilBsn::sharedAccountUtilBsn()
{
    static KIVAccountUtilBsn instance;
    return instance;
}

void KIVAccountUtilBsn::showAlertWhenGotWrongResultWithCode(int code, const QString &description)
{
    // Expiry stays silent because the re-login answers it.
    if (code == kReplyCodeSuccess || code == kReplyCodeLoginExpired)
        return;
    showAlertWithMessage(description);
}

QString KIVAccountUtilBsn::cookieFromSetCookieHeader(const QByteArray &header)
{
    const QString text = QString::fromUtf8(header).trimmed();
    if (text.isEmpty())
        return {};
    // The first word is kept along with its semicolon: "sid=abc; Path=/" gives "sid=abc;". Without
    // the trim above, a leading blank would give an empty cookie.
    const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return blank < 0 ? text : text.left(blank);
}

void KIVAccountUtilBsn::removeStoredCredentials()
{
    // A cookie left behind would still go out with each POST to the back end.
    auto &store = SecureStore::shared();
    store.remove(SessionKeys::kCookie);
    store.remove(SessionKeys::kLoginUserName);
    store.remove(SessionKeys::kLoginUserPassword);
}

void KIVAccountUtilBsn::keepLoginWithUsername(const QString &username, const QString &password)
{
    // The joining call's name and password are not used; the running request keeps its own.
    if (m_reloginInFlight) {
        qCInfo(lcAccount) << "re-login already running; joining it";
        return;
    }
    // Both handlers below clear this first, before any return, or no later re-login could start.
    m_reloginInFlight = true;
    const HttpParams params{
        {QStringLiteral("p.str1"), username},
        {QStringLiteral("p.str2"), password},
        {QStringLiteral("p.str3"), UserDefaults::standard().stringForKey(SessionKeys::kDeviceTokenAndType)},
    };
    HttpUtil::sharedManager().accountVerify(
        params,
        [this, username, password](HttpOperation *operation, const QJsonObject &reply) {
            m_reloginInFlight = false;
            const QString cookie = cookieFromSetCookieHeader(operation->responseHeader("Set-Cookie"));
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                qCInfo(lcAccount) << "re-login refused with code" << code;
                showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            // If no user can be read from the reply, an empty record is stored with the new
            // cookie.
            const auto user = UtilBsn::sharedUtilBsn().accountVertifyWithResponseObject(reply);
            LoginSession::store(user.value_or(LoginUserInfo{}), username, password, cookie);
            m_isLoginFlag = 1;
            qCInfo(lcAccount) << "re-login succeeded";
            if (m_successBlock)
                m_successBlock();
        },
        [this](HttpOperation *, const HttpError &error) {
            m_reloginInFlight = false;
            qCWarning(lcAccount) << "re-login failed:" << error.message;
            m_isLoginFlag = 0;
            if (m_failBlock)
                m_failBlock();
        });
}

void globalReplyHook(const QString &action, const QJsonObject &reply)
{
    auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
    if (account.isLoginFlag() != 1)
        return;
    if (replyCode(reply) != kReplyCodeLoginExpired)
        return;
    // Account actions carry this prefix. An expired code from one of them must not start another
    // login, which could repeat without end.
    if (action.startsWith(QStringLiteral("auth/")))
        return;
    const auto &store = SecureStore::shared();
    account.keepLoginWithUsername(store.value(SessionKeys::kLoginUserName), store.value(SessionKeys::kLoginUserPassword));
    account.setSelfLoginSucessBlock([] {});
    account.setSelfLoginFailBlock([] {});
}
