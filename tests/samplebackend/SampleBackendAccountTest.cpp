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

#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Builds the login form. The second value is the cipher of name and password joined as one text:
// for 13800000000 and 123456 it is the cipher of 13800000000123456, not of the password alone.
HttpParams credentials(const QString &name, const QString &password)
{
    return {{QStringLiteral("p.str1"), CredentialCipher::encrypt(name)},
            {QStringLiteral("p.str2"), CredentialCipher::encrypt(name + password)},
            {QStringLiteral("p.str3"), QString()}};
}
} // namespace

// Adds nothing to the fixture but a suite name. The test framework makes a new fixture object for
// each test, so a test begins with a back end that has no sessions and with an empty store.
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
    // The account record behind this reply holds the password, so the reply has to leave it out.
    EXPECT_FALSE(user.contains(QStringLiteral("password")));
    const QString cookie = KIVAccountUtilBsn::cookieFromSetCookieHeader(r.setCookie);
    EXPECT_TRUE(cookie.startsWith(QStringLiteral("JSESSIONID="))) << cookie.toStdString();
    // The closing semicolon belongs to the stored form of the cookie; the renewal test below
    // stores its stale one the same way.
    EXPECT_TRUE(cookie.endsWith(QLatin1Char(';')));
    EXPECT_EQ(backend.sessionCount(), 1);
}

TEST_F(SampleBackendAccountTest, WrongPasswordOrGarbageCredentialsAreRefused)
{
    // Neither value comes from CredentialCipher, and %ZZ is no valid percent escape, so the back
    // end has to refuse input it cannot decipher as it refuses a wrong password.
    const HttpParams garbage{{QStringLiteral("p.str1"), QStringLiteral("not-ciphered")},
                             {QStringLiteral("p.str2"), QStringLiteral("%ZZ")}};
    for (const HttpParams &params : {credentials(QStringLiteral("13800000000"), QStringLiteral("wrong")), garbage}) {
        const Reply r = send("accountVerify", params);
        EXPECT_NE(replyCode(r.body), 0);
        // A transport failure would leave the body empty; the text shows that the refusal came as
        // a proper reply.
        EXPECT_FALSE(replyDesc(r.body).isEmpty());
        EXPECT_TRUE(r.setCookie.isEmpty());
    }
    EXPECT_EQ(backend.sessionCount(), 0);
}

TEST_F(SampleBackendAccountTest, LoggedInActionNeedsTheCookieAndLogoutEndsTheSession)
{
    // SetUp installed an empty store, so this request has no session to show.
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);

    const Reply login = send("accountVerify", credentials(QStringLiteral("13800000000"), QStringLiteral("123456")));
    // Later requests take their cookie from the store, so the login's cookie is put there by hand
    // before the next call.
    SecureStore::shared().setValue(SessionKeys::kCookie, KIVAccountUtilBsn::cookieFromSetCookieHeader(login.setCookie));
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), 0);
    EXPECT_EQ(backend.sessionCount(), 0);
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);
}

TEST_F(SampleBackendAccountTest, ExpiredSessionIsRenewedSilently)
{
    const QString name = CredentialCipher::encrypt(QStringLiteral("13800000000"));
    // Name and password joined before ciphering, the same form as p.str2 in credentials(), which
    // is what a repeated login has to send.
    const QString password = CredentialCipher::encrypt(QStringLiteral("13800000000123456"));
    auto &store = SecureStore::shared();
    store.setValue(SessionKeys::kLoginUserName, name);
    store.setValue(SessionKeys::kLoginUserPassword, password);
    store.setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=stale;"));
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);

    // The call that meets the stale cookie still reports the expiry to its caller. The client logs
    // in again behind it but does not repeat the logout, which would end the new session.
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), kReplyCodeLoginExpired);
    ASSERT_TRUE(waitUntil([&] { return backend.sessionCount() == 1; }));
    // The back end counts the session before the client has dealt with the login's answer. Without
    // this second wait the cookie could be read while it is still the stale one.
    ASSERT_TRUE(waitUntil([] { return !KIVAccountUtilBsn::sharedAccountUtilBsn().reloginInFlight(); }));
    EXPECT_NE(store.value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=stale;"));
    EXPECT_EQ(replyCode(send("accountLogout", {}).body), 0);
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(SampleBackendAccountTest, OnlyTheNewestSessionsLive)
{
    // Past the limit a login ends the oldest session: its cookie is then a lapsed login's.
    backend.setSessionLimit(3);
    // Kept in login order, so index 0 belongs to the oldest session.
    QStringList cookies;
    for (int i = 0; i < 4; ++i)
        cookies << KIVAccountUtilBsn::cookieFromSetCookieHeader(
            send("accountVerify", credentials(QStringLiteral("13800000000"), QStringLiteral("123456"))).setCookie);
    EXPECT_EQ(backend.sessionCount(), 3);
    // Puts the given cookie in the store and returns the code of an action that needs a login,
    // which tells whether that cookie's session still lives.
    auto codeWith = [&](const QString &cookie) {
        SecureStore::shared().setValue(SessionKeys::kCookie, cookie);
        return replyCode(send("getListFollowedEnterprise", {{QStringLiteral("p.q.k"), QString()}, {QStringLiteral("p.q.ts"), QStringLiteral("0")}}).body);
    };
    EXPECT_EQ(codeWith(cookies[0]), kReplyCodeLoginExpired);
    // Four logins under a limit of 3 end one session: cookie 0 is refused, cookies 1 to 3 still
    // work.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(codeWith(cookies[i]), 0) << i;

    // Unless set, the back end keeps kMaxSessions of them, however many logins come.
    SampleBackend fresh;
    // Percent-encoded because a bare plus sign in a form body is read as a space and an ampersand
    // would end the field.
    const QByteArray form = "p.str1=" + QUrl::toPercentEncoding(CredentialCipher::encrypt(QStringLiteral("13800000000")))
                            + "&p.str2=" + QUrl::toPercentEncoding(CredentialCipher::encrypt(QStringLiteral("13800000000123456")));
    QByteArray first;
    // The bound is inclusive, which makes kMaxSessions + 1 logins: just enough to push out the
    // first session and no other.
    for (int i = 0; i <= SampleBackend::kMaxSessions; ++i) {
        const QByteArray reply = fresh.serveRaw("POST /auth/verify HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                                "Content-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form);
        // Keeps the first login's cookie up to, but without, its semicolon: "JSESSIONID=abc;
        // Path=/" would give "JSESSIONID=abc".
        if (i == 0)
            first = reply.mid(reply.indexOf("JSESSIONID="), reply.indexOf(';', reply.indexOf("JSESSIONID=")) - reply.indexOf("JSESSIONID="));
    }
    EXPECT_EQ(fresh.sessionCount(), SampleBackend::kMaxSessions);
    ASSERT_TRUE(first.startsWith("JSESSIONID="));
    // serveRaw goes past the app's client and its store, so the cookie is written into the
    // request's header here.
    const QByteArray stale = fresh.serveRaw("POST /app/listFollowedExhibitor HTTP/1.1\r\nHost: x\r\nCookie: " + first
                                            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n");
    // Compared as raw text, so it relies on JSON written without a space after the colon.
    EXPECT_TRUE(stale.contains("\"code\":100000")) << stale.constData();
}

TEST_F(SampleBackendAccountTest, UnknownActionIsAClearFailure)
{
    // The client knows this action, or send() would already have failed on its lookup; it is the
    // back end that does not serve it.
    const Reply r = send("searchUserForum", {});
    EXPECT_TRUE(r.body.isEmpty()); // a 404: the failure handler ran
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}
