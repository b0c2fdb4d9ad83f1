// Launch steps of the application delegate that are not the root screen's.
#include "tests/shell/ShellFixture.h"

#include "core/net/SessionKeys.h"
#include "core/util/CredentialCipher.h"
#include "platform/UserDefaults.h"
#include "samplebackend/SampleBackend.h"

namespace {

// Adds nothing to ShellFixture; it gives these tests a suite name of their own.
class AppDelegateTest : public ShellFixture
{
};

TEST_F(AppDelegateTest, LaunchStoresTheLocalPushTokenAndStartsLoggedOut)
{
    const QString stored = UserDefaults::standard().stringForKey(SessionKeys::kDeviceTokenAndType);
    EXPECT_EQ(stored, PushRegistration::deviceTokenAndType(LocalPushRegistrar::localToken()));
    // The comparison above uses the application's own function for the expected value, so the
    // pattern checks the form separately: 64 lowercase hex digits, a comma and 99.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64},99$").match(stored).hasMatch()) << stored.toStdString();
    EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0);
    EXPECT_TRUE(app->isAutoFetchBuddyList());
}

// The text is taken from "alert" inside "aps", either as a plain string or as the "body" of a
// dictionary. Other keys, such as "secret", must not reach the user, and a value of the wrong type
// leads to no alert.
TEST_F(AppDelegateTest, APushThatOpenedTheAppShowsOnlyItsAlertText)
{
    const struct
    {
        const char *name;
        QVariantMap payload;
        QString shown; // empty: no alert
    } cases[] = {
        {"plain alert", {{"aps", QVariantMap{{"alert", "展会开幕"}}}, {"secret", "token-123"}}, "展会开幕"},
        {"alert dictionary", {{"aps", QVariantMap{{"alert", QVariantMap{{"body", "新消息"}}}}}}, "新消息"},
        {"no alert", {{"aps", QVariantMap{{"badge", 3}}}, {"f", "34"}}, ""},
        {"wrong types", {{"aps", "not a dictionary"}}, ""},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so that the expected single alert belongs to this payload alone.
        alerts->clear();
        delegate->didReceiveRemoteNotification(c.payload);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(alerts->shown().empty()) << c.name;
        } else {
            ASSERT_EQ(alerts->shown().size(), 1u) << c.name;
            EXPECT_EQ(alerts->shown().front().message, c.shown) << c.name;
        }
    }
}

// The first call has no applicant and the second an empty first argument. Either gap is enough to
// drop the application without an alert. The pending list is shared by the process, so the count
// of 0 relies on it being empty at the start.
TEST_F(AppDelegateTest, GroupApplicationsJoinThePendingListOnlyWithAnApplicant)
{
    delegate->didReceiveApplyToJoinGroup("g1", "Fair", "", "please", {});
    delegate->didReceiveApplyToJoinGroup("", "Fair", "56", "please", {});
    EXPECT_EQ(PendingApplyList::shared().count(), 0);
    EXPECT_TRUE(alerts->shown().empty());

    delegate->didReceiveApplyToJoinGroup("g1", "Fair", "56", "please", {});
    ASSERT_EQ(PendingApplyList::shared().count(), 1);
    const PendingApplyList::Entry entry = PendingApplyList::shared().dataSource().front();
    EXPECT_EQ(entry.applicant, "56");
    EXPECT_EQ(entry.style, 2);
    EXPECT_EQ(entry.groupName, "Fair");
    EXPECT_TRUE(entry.text.contains("please"));
    // The badge on the contacts tab shows the number of pending entries as text.
    EXPECT_EQ(main()->contactsVC()->tabBarItem()->badgeValue(), "1");
}

// An automatic login that fails logs the user out for the run: the alert, the logged-out
// faces, no IM session, and the session values stay for the next login.
TEST_F(AppDelegateTest, FailedAutomaticLoginLogsOutAndKeepsTheSessionValues)
{
    const struct
    {
        const char *name;
        bool beforeTheLogin; // reported as about to start, or as finished
    } cases[] = {{"about to start", true}, {"finished", false}};
    for (const auto &c : cases) {
        // Logs in again for each case, since the case before ended logged out.
        logIn();
        alerts->clear();
        const ImError error{ImErrorCode::ServerNotReachable, "unreachable"};
        if (c.beforeTheLogin)
            delegate->willAutoLogin({}, error);
        else
            delegate->didAutoLogin({}, error);
        // The logout is waited for because it need not be finished when the delegate's method
        // returns. Draining the events then lets its remaining effects happen before they are
        // checked.
        ASSERT_TRUE(waitUntil([&] { return !app->isLoggedIn(); })) << c.name;
        drainEvents();
        EXPECT_EQ(KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag(), 0) << c.name;
        EXPECT_EQ(SecureStore::shared().value("loginUserName"), "enc-name") << c.name;
        EXPECT_EQ(SecureStore::shared().value("Cookie"), "JSESSIONID=1") << c.name;
        // Fatal, because back() on an empty list is undefined. The last alert is the one compared,
        // so earlier ones do not matter.
        ASSERT_FALSE(alerts->shown().empty()) << c.name;
        EXPECT_EQ(alerts->shown().back().message, "自动登录失败,请重新登录") << c.name;
        EXPECT_FALSE(placeholder(main()->contactsVC())->showsLoggedInFace()) << c.name;
    }
}

// Goes through three starts in turn: nothing stored, a password the back end refuses, and the
// right one. Only the last two may reach the back end.
TEST_F(AppDelegateTest, AutomaticLoginRenewsTheBackEndSessionWithTheStoredCredentials)
{
    SampleBackend backend;
    ASSERT_GT(backend.start(), 0);
    // This back end is local to the test, so its address is set here and removed at the end.
    qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
    auto &account = KIVAccountUtilBsn::sharedAccountUtilBsn();
    // keepLoginState refreshes the tabs once the reply has been handled.
    const auto refreshes = [&] { return placeholder(main()->profileVC())->calls().count("checkAndSetupSubviews"); };

    // Nothing stored: nothing sent, and the IM session that logged in by itself ends
    // instead of going on behind logged-out screens; its automatic login stays on.
    ImClient::shared().chatManager().setAutoLoginEnabled(true);
    delegate->willAutoLogin({}, {});
    ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("12"), QStringLiteral("12-pw")));
    delegate->didAutoLogin({{"username", "12"}}, {});
    ASSERT_TRUE(waitUntil([&] { return !app->isLoggedIn(); }));
    EXPECT_EQ(backend.requestCount("/auth/verify"), 0);
    EXPECT_TRUE(ImClient::shared().chatManager().isAutoLoginEnabled());
    EXPECT_EQ(account.isLoginFlag(), 0);

    const struct
    {
        const char *name;
        QString password;
        int flag;
        size_t alerts;
    } cases[] = {
        {"refused", "wrong", 0, 1},
        {"accepted", "123456", 1, 0},
    };
    // Runs along with the back end's total for "/auth/verify", which is still 0 here because the
    // start without credentials sent nothing.
    int sent = 0;
    for (const auto &c : cases) {
        alerts->clear();
        const QString encName = CredentialCipher::encrypt("13800000000");
        // The second stored value enciphers the name and the password joined together, with no
        // separator.
        const QString encPair = CredentialCipher::encrypt("13800000000" + c.password);
        SecureStore::shared().setValue(SessionKeys::kLoginUserName, encName);
        SecureStore::shared().setValue(SessionKeys::kLoginUserPassword, encPair);
        // The refresh count keeps growing through the test, so the wait is for a rise above its
        // value before this login.
        const auto before = refreshes();
        delegate->willAutoLogin({}, {});
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return refreshes() > before; })) << c.name;
        EXPECT_EQ(backend.requestCount("/auth/verify"), sent);
        EXPECT_EQ(placeholder(main()->profileVC())->showsLoggedInFace(), c.flag == 1) << c.name;
        EXPECT_EQ(account.isLoginFlag(), c.flag) << c.name;
        EXPECT_EQ(alerts->shown().size(), c.alerts) << c.name;
        const auto seen = backend.requests().last().fields;
        // The name is sent just as it was stored, still enciphered and not enciphered a second
        // time.
        EXPECT_EQ(seen.value("p.str1"), encName) << c.name;
        EXPECT_EQ(seen.value("p.str3"), UserDefaults::standard().stringForKey(SessionKeys::kDeviceTokenAndType));
    }
    // These values come from the accepted login, which is why that case stands last in the table.
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserId), "1024");
    EXPECT_FALSE(SecureStore::shared().value(SessionKeys::kCookie).isEmpty());
    qunsetenv("EXH_BASE_URL");
}

// Both states are checked straight after setWindowState with no events processed in between, so
// the change has to take effect within the call.
TEST_F(AppDelegateTest, MinimisingTheWindowSendsTheClientToTheBackground)
{
    PhoneWindow *window = delegate->window();
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(app->isInBackground());
    window->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(app->isInBackground());
}

} // namespace
