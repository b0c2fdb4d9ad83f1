// The login state: business-error alerts, the cookie, and what a re-login stores.
#include "tests/net/NetTestFixture.h"
#include "support/TestUtil.h"

#include "core/net/SessionKeys.h"

// Starts re-logins directly through the account object instead of through an expired reply, and
// counts how often each of its two blocks runs. A test may find both counts at zero, since a
// refused re-login calls neither.
class AccountTest : public NetTest
{
protected:
    // Runs one re-login against the given reply and waits for it to end.
    void relogin(const CapturingServer::Reply &reply)
    {
        server.setReplyForPath(QStringLiteral("/auth/verify"), reply);
        auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
        // The blocks may be set after this call, because the answer is handled once waitUntil lets
        // events run.
        account.keepLoginWithUsername(QStringLiteral("N"), QStringLiteral("P"));
        // The account object outlives this fixture while its blocks hold the fixture's pointer.
        // The next SetUp replaces them with empty ones.
        account.setSelfLoginSucessBlock([this] { ++successes; });
        account.setSelfLoginFailBlock([this] { ++failures; });
        // A failed ASSERT leaves just this helper, so the test goes on to its own expectations
        // afterwards.
        ASSERT_TRUE(waitUntil([&] { return !account.reloginInFlight(); }));
    }

    // An empty setCookie means that the reply has no such header at all, which is a different case
    // from a header with an empty value.
    static CapturingServer::Reply reply(const QByteArray &body, const QByteArray &setCookie = {})
    {
        CapturingServer::Reply r;
        r.body = body;
        if (!setCookie.isEmpty())
            r.headers.append(qMakePair(QByteArray("Set-Cookie"), setCookie));
        return r;
    }

    int successes = 0;
    int failures = 0;
};

TEST_F(AccountTest, BusinessErrorAlertIsSilentOnlyForSuccessAndExpiredLogin)
{
    // The codes 1 and -5 show that the rule is no range: anything listed other than 0 and 100000
    // raises an alert.
    const struct { int code; bool shown; } cases[] = {
        {0, false}, {100000, false}, {104001, true}, {106001, true}, {1, true}, {-5, true},
    };
    for (const auto &c : cases) {
        alerts->clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(c.code, QStringLiteral("说明"));
        EXPECT_EQ(alerts->shown().size(), c.shown ? 1u : 0u) << c.code;
    }
    alerts->clear();
    // A missing description does not suppress the alert; it appears with an empty message and its
    // button.
    KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(2, QString());
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, QString());
    EXPECT_EQ(alerts->shown()[0].buttons, QStringList{QStringLiteral("OK")});
}

TEST_F(AccountTest, CookieIsTheSetCookieHeaderCutAtItsFirstBlank)
{
    // The blank follows the semicolon, at index 16, so the first 16 characters stay and the
    // semicolon is kept. With no blank, as in the next line, the whole header is the cookie.
    EXPECT_EQ(KIVAccountUtilBsn::cookieFromSetCookieHeader("JSESSIONID=ab12; Path=/; HttpOnly"), QStringLiteral("JSESSIONID=ab12;"));
    EXPECT_EQ(KIVAccountUtilBsn::cookieFromSetCookieHeader("JSESSIONID=ab12"), QStringLiteral("JSESSIONID=ab12"));
    EXPECT_EQ(KIVAccountUtilBsn::cookieFromSetCookieHeader(""), QString());
}

TEST_F(AccountTest, SuccessfulReloginStoresTheSessionValues)
{
    auto &store = SecureStore::shared();
    auto &defaults = UserDefaults::standard();
    UserDefaults::standard().setValue(SessionKeys::kDeviceTokenAndType, QStringLiteral("abcdef,99"));
    // The old cookie and the old avatar are planted so that the checks below can tell removal from
    // never having been stored.
    store.setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=old;"));
    defaults.setValue(SessionKeys::kLoginUserAvatar, QStringLiteral("old.png"));
    // The user id comes as a string and the enterprise id as a number; both must be stored as
    // text. The reply has neither an avatar nor an eetype.
    relogin(reply(R"({"code":0,"data":{"id":"1024","realname":"张三","enterprise":{"id":77}}})"));

    EXPECT_EQ(successes, 1);
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
    EXPECT_EQ(server.requests().value(0).form.value(QStringLiteral("p.str3")), QStringLiteral("abcdef,99"));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserId), QStringLiteral("1024"));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserRealName), QStringLiteral("张三"));
    EXPECT_FALSE(defaults.contains(SessionKeys::kLoginUserAvatar));   // absent avatar removes the key
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserEnterpriseId), QStringLiteral("77"));
    // A missing eetype is stored as an empty string, unlike the avatar, whose key is removed.
    // Checking for the key first makes that difference visible.
    EXPECT_TRUE(defaults.contains(SessionKeys::kLoginUserEEType));
    EXPECT_EQ(defaults.stringForKey(SessionKeys::kLoginUserEEType), QString());
    EXPECT_EQ(store.value(SessionKeys::kLoginUserName), QStringLiteral("N"));
    EXPECT_EQ(store.value(SessionKeys::kLoginUserPassword), QStringLiteral("P"));
    // No "Set-Cookie": the old cookie is gone, so later requests carry none.
    EXPECT_FALSE(store.contains(SessionKeys::kCookie));
}

TEST_F(AccountTest, ReloginWithoutEnterpriseStoresZero)
{
    // The reverse of the test above: eetype is present and the enterprise is missing, which must
    // give "0" rather than an empty text or a missing key.
    relogin(reply(R"({"code":0,"data":{"id":5,"eetype":"24"}})", "JSESSIONID=n; Path=/"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEnterpriseId), QStringLiteral("0"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEEType), QStringLiteral("24"));
    EXPECT_EQ(SecureStore::shared().value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=n;"));
}

TEST_F(AccountTest, RefusedReloginAlertsAndKeepsEverything)
{
    SecureStore::shared().setValue(SessionKeys::kCookie, QStringLiteral("JSESSIONID=old;"));
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    // The refusal carries a new cookie on purpose. It must not replace the old one, because the
    // code is not 0.
    relogin(reply(R"({"code":101001,"desc":"用户名或密码错误"})", "JSESSIONID=new; Path=/"));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("用户名或密码错误")});
    EXPECT_EQ(SecureStore::shared().value(SessionKeys::kCookie), QStringLiteral("JSESSIONID=old;"));
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 1);
    // The server did answer, so this is no transport failure: the user gets the alert, and neither
    // block runs.
    EXPECT_EQ(successes + failures, 0);
}

TEST_F(AccountTest, UnreachableReloginLowersTheFlagAndCallsTheFailBlock)
{
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    pointAt(QStringLiteral("http://127.0.0.1:%1/").arg(unusedLoopbackPort()));
    // The reply given here is never fetched, since the client now points at a port where nobody
    // listens.
    relogin({});
    EXPECT_EQ(failures, 1);
    // An unreachable server ends the login state, while a refusal by the server, as in the test
    // above, leaves the flag at 1.
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0);
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
}

TEST_F(AccountTest, LogoutRemovesCookieAndCredentials)
{
    auto &store = SecureStore::shared();
    // Walks the list of secure keys instead of naming them, so a key added to that list is checked
    // here without a change to the test.
    for (const QString &key : SessionKeys::secureKeys())
        store.setValue(key, QStringLiteral("x"));
    KIVAccountUtilBsn::removeStoredCredentials();
    for (const QString &key : SessionKeys::secureKeys())
        EXPECT_FALSE(store.contains(key)) << key.toStdString();
}
