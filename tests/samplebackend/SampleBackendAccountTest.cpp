// The app's client against the sample back end: login, cookie, logout, expired sessions.
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/util/CredentialCipher.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "samplebackend/SampleBackend.h"
#include "support/TestUtil.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <gtest/gtest.h>

namespace {
HttpParams credentials(const QString &name, const QString &password)
{
    return {{QStringLiteral("p.str1"), CredentialCipher::encrypt(name)},
            {QStringLiteral("p.str2"), CredentialCipher::encrypt(name + password)},
            {QStringLiteral("p.str3"), QString()}};
}
} // namespace

class SampleBackendAccountTest : public SampleBackendFixture
{
};

TEST_F(SampleBackendAccountTest, LoginGivesTheUserAndASessionCookie)
{
    const Reply r = send("accountVerify", credentials(QStringLiteral("13800000000"), QStringLiteral("123456")));
    EXPECT_EQ(replyCode(r.body), 0);
    const QJsonObject user = r.body.value(QStringLiteral("data")).toObject();
    EXPECT_EQ(user.value(QStringLiteral("id")).toInt(), 1024);
    EXPECT_EQ(user.value(QStringLiteral("realname")).toString(), QStringLiteral("张三"));
    EXPECT_FALSE(user.contains(QStringLiteral("password")));
    const QString cookie = KIVAccountUtilBsn::cookieFromSetCookieHeader(r.setCookie);
    EXPECT_TRUE(cookie.startsWith(QStringLiteral("JSESSIONID="))) << cookie.toStdString();
    EXPECT_TRUE(cookie.endsWith(QLatin1Char(';')));
    EXPECT_EQ(backend.sessionCount(), 1);
}

TEST_F(SampleBackendAccountTest, WrongPasswordOrGarbageCredentialsAreRefused)
{
    const HttpParams garbage{{QStringLiteral("p.str1"), QStringLiteral("not-ciphered")},
                             {QStringLiteral("p.str2"), QStringLiteral("%ZZ")}};
    for (const HttpParams &params : {credentials(QStringLiteral("13800000000"), QStringLiteral("wrong")), garbage}) {
        const Reply r = send("accountVerify", params);
        EXPECT_NE(replyCode(r.body), 0);
        EXPECT_FALSE(replyDesc(r.body).isEmpty());
        EXPECT_TRUE(r.setCookie.isEmpty());
    }
    EXPECT_EQ(backend.sessionCount(), 0);
}

TEST_F(SampleBackendAccountTest, LoggedInActionNeedsTheCookieAndLogoutEndsTheSession)
{
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);

    const Reply login = send("accountVerify", credentials(QStringLiteral("13800000000"), QStringLiteral("123456")));
    SecureStore::shared().setValue(SessionKeys::kCookie, KIVAccountUtilBsn::cookieFromSetCookieHeader(login.setCookie));
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), 0);
    EXPECT_EQ(backend.sessionCount(), 0);
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);
}

TEST_F(SampleBackendAccountTest, ExpiredSessionIsRenewedSilently)
{
    const QString name = CredentialCipher::encrypt(QStringLiteral("13800000000"));
    const QString password = CredentialCipher::encrypt(QStringLiteral("13800000000123456"));
    auto &store = SecureStore::shared();
    store.setValue(SessionKeys::kLoginUserName, name);
    store.setValue(SessionKeys::kLoginUserPassword, password);
    store.setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=stale;"));
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);

    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);
    ASSERT_TRUE(waitUntil([&] { return backend.sessionCount() == 1; }));
    ASSERT_TRUE(waitUntil([] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }));
    EXPECT_NE(store.value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=stale;"));
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), 0);
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(SampleBackendAccountTest, UnknownActionIsAClearFailure)
{
    const Reply r = send("searchUserForum", {});
    EXPECT_TRUE(r.body.isEmpty()); // a 404: the failure handler ran
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}
