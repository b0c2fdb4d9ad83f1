// The login screen: the double login, its failures and the rollback of a half login.
#include "AccountFixture.h"

#include <QJsonArray>
#include <QFocusEvent>
#include <QJsonDocument>

#include "core/model/TableRecords.h"
#include "core/store/SyncTimeStamps.h"
#include "platform/widgets/StringTable.h"
#include "shell/account/AccountLogin.h"

using AccountLoginTest = AccountFixture;

// The form takes the phone number, while the IM client reports the account's id: 13800000000 goes
// in and 1024 comes out. The states, refreshed screens and alerts are compared as whole lists, so
// a second login notice, a second refresh or a stray alert fails the test as surely as a missing
// one.
TEST_F(AccountLoginTest, SeededUserLogsInAndStoresTheSession)
{
    ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    EXPECT_EQ(app->loginInfo().value(QStringLiteral("username")).toString(), QStringLiteral("1024"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEnterpriseId), QStringLiteral("77"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEEType), QStringLiteral("2"));
    EXPECT_TRUE(app->isAutoLoginEnabled());
    EXPECT_EQ(loginStates, QList<bool>{true});
    EXPECT_EQ(refreshed, QList<ViewController *>{root.data()});
    EXPECT_EQ(nav->topViewController(), root.data());
    EXPECT_TRUE(alerts->shown().empty());

    // The next login screen offers the back end's login name.
    auto *next = push(new LoginViewController);
    EXPECT_EQ(next->usernameTextField()->text(), QStringLiteral("13800000000"));
}

TEST_F(AccountLoginTest, WrongPasswordShowsTheDescOnceAndStoresNothing)
{
    // The refusal has to come before anything is written, so the checks below cover both the
    // stored name and the cookie, and the IM client must not have been logged in.
    EXPECT_FALSE(logIn(QStringLiteral("13800000000"), QStringLiteral("nope")));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("用户名或密码错误")});
    EXPECT_EQ(secure(SessionKeys::kLoginUserName), QString());
    EXPECT_EQ(secure(SessionKeys::kCookie), QString());
    EXPECT_FALSE(app->isLoggedIn());
    EXPECT_TRUE(loginStates.isEmpty());
}

TEST_F(AccountLoginTest, RefusedConnectionShowsTheNetworkError)
{
    // Only the back end is stopped, so the login must fail at its first half with the network text
    // instead of a back-end desc.
    backend.stop();
    EXPECT_FALSE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
    EXPECT_EQ(loginFlag(), 0);
    EXPECT_EQ(secure(SessionKeys::kLoginUserPassword), QString());
}

TEST_F(AccountLoginTest, FormChecksBeforeSending)
{
    // One screen serves all three tries and the alerts pile up, so each try is checked by the
    // growing size: 1, 2, then 3.
    auto *login = push(new LoginViewController);
    login->setPreviousVC(root);
    login->usernameTextField()->setText(QStringLiteral("13800000000"));
    login->doLogin(); // no password
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].title, StringTable::text(QStringLiteral("prompt")));
    EXPECT_EQ(alerts->shown()[0].message, StringTable::text(QStringLiteral("login.inputNameAndPswd")));

    // A name made up of Chinese characters alone is refused at the form. The same name with a
    // digit behind it, 展会1 below, is sent.
    login->usernameTextField()->setText(QStringLiteral("展会"));
    login->passwordTextField()->setText(QStringLiteral("x"));
    login->doLogin();
    ASSERT_EQ(alerts->shown().size(), 2u);
    EXPECT_EQ(alerts->shown()[1].title, StringTable::text(QStringLiteral("login.nameNotSupportZh")));
    // Pending events run before the count is read. Without this, a request still waiting to go out
    // would be missed and the zero would prove nothing.
    drainEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/auth/verify")), 0);

    login->usernameTextField()->setText(QStringLiteral("展会1"));
    login->passwordTextField()->setText(QStringLiteral("x"));
    login->doLogin();
    ASSERT_TRUE(waitForRequest(QStringLiteral("/auth/verify")));
    // The name travels enciphered in p.str1, so it is deciphered before the comparison. This also
    // shows that non-ASCII text survives the round trip.
    EXPECT_EQ(CredentialCipher::decrypt(backend.requests().last().fields.value(QStringLiteral("p.str1"))), QStringLiteral("展会1"));
    ASSERT_TRUE(waitUntil([&] { return alerts->shown().size() == 3; })); // no such user
}

TEST_F(AccountLoginTest, EditingTheNameAgainEmptiesThePassword)
{
    auto *login = push(new LoginViewController);
    login->passwordTextField()->setText(QStringLiteral("secret"));
    login->usernameTextField()->setFocus();
    // Qt delivers no focus-in event from setFocus() while the window is inactive, which is common
    // in a test run, so the event is sent by hand.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(login->usernameTextField(), &focus);
    EXPECT_EQ(login->passwordTextField()->text(), QString());
}

// The back end accepted, the IM service refused: nothing of the half login stays.
TEST_F(AccountLoginTest, FailedImLoginRollsTheSessionBack)
{
    // Each IM error is paired with the text the user must see. The three connection errors have
    // texts of their own, while General gives the plain login failure.
    const struct
    {
        ImErrorCode code;
        QString text;
    } cases[] = {
        {ImErrorCode::ServerNotReachable, StringTable::text(QStringLiteral("error.connectServerFail"))},
        {ImErrorCode::ServerTimeout, StringTable::text(QStringLiteral("error.connectServerTimeout"))},
        {ImErrorCode::NetworkUnavailable, StringTable::text(QStringLiteral("error.connectNetworkFail"))},
        {ImErrorCode::General, StringTable::text(QStringLiteral("login.fail"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.code));
        // The messages are compared as a whole list below, so the alert of the previous case has
        // to go first.
        alerts->clear();
        // The fault is set again in each round because one login uses it up: the login after the
        // loop succeeds without anything being reset.
        world.service->injectFault(ImFault::Login, c.code);
        EXPECT_FALSE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
        // The back end's session is ended by a request of its own, which may still be under way
        // when logIn returns. The wait keeps the checks below from running in the middle of the
        // rollback.
        ASSERT_TRUE(waitUntil([&] { return backend.sessionCount() == 0; }));
        EXPECT_EQ(alerts->messages(), QStringList{c.text});
        EXPECT_EQ(loginFlag(), 0);
        EXPECT_TRUE(loginStates.isEmpty());
        // Going through secureKeys() instead of naming the keys means that a key added to that
        // list later is checked here too.
        for (const QString &key : SessionKeys::secureKeys())
            EXPECT_EQ(secure(key), QString()) << key.toStdString();
        EXPECT_FALSE(UserDefaults::standard().contains(SessionKeys::kLoginUserId));
        EXPECT_EQ(baasClient().currentUser(), QString());
        EXPECT_NE(nav->topViewController(), root.data()); // the screen stays
        // The failed login leaves its screen on the stack, so it is taken off before the next case
        // starts from the root.
        nav->popToRootViewController(false);
        drainEvents();
    }
    // The next try goes through.
    alerts->clear();
    EXPECT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
}

TEST_F(AccountLoginTest, LeftoverImSessionDoesNotBlockTheNextLogin)
{
    // A silent re-login that failed ends the back-end session only; the IM session stays.
    ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    // The half-ended state is built by hand: the flag goes down and the credentials go away, but
    // the IM client is not told. The assertion after these calls makes sure that it still counts
    // as logged in.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    KIVAccountUtilBsn::removeStoredCredentials();
    ASSERT_TRUE(app->isLoggedIn());
    alerts->clear();

    // Logging in again (as another user too) goes through instead of "already logged in".
    EXPECT_TRUE(logIn(QStringLiteral("13900000000"), QStringLiteral("654321")));
    EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
    // The id must be 1025. If the leftover IM session of 1024 were simply kept, the login would
    // look successful with the wrong user.
    EXPECT_EQ(app->loginInfo().value(QStringLiteral("username")).toString(), QStringLiteral("1025"));
    EXPECT_EQ(loginFlag(), 1);
}

// A session can end without a logout (an automatic login that failed) and leave the user's
// tables behind: the same user's next login finds them, another user's empties them first.
TEST_F(AccountLoginTest, KeptDataGoesBackOnlyToItsOwnUser)
{
    // Both cases start with the same first user and differ only in who logs in second, so the fate
    // of the data can depend on nothing else.
    const struct
    {
        const char *name;
        QString loginname;
        QString password;
        bool kept;
    } cases[] = {
        {"the same user", QStringLiteral("13800000000"), QStringLiteral("123456"), true},
        {"another user", QStringLiteral("13900000000"), QStringLiteral("654321"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
        // One row and one time stamp mark the first user's data. They are checked together because
        // a kept stamp over an emptied table would make the next sync skip records that are gone.
        ASSERT_TRUE(TableStore::shared().insert(UserMini4List{7, QStringLiteral("某人"), QString()}));
        UserDefaults::standard().setValue(SyncTimeStamps::contactsEx, QVariant(qint64(1700000000000)));
        // Logged out on both sides without a logout, as after a failed automatic login.
        ASSERT_FALSE(ImWorld::logoff(*app));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        nav->popToRootViewController(false);
        // The first login of the round may have counted as well, so the counter restarts here and
        // measures the second login alone.
        pendingCleared = 0;

        ASSERT_TRUE(logIn(c.loginname, c.password)) << alerts->messages().join('|').toStdString();
        EXPECT_EQ(TableStore::shared().count<UserMini4List>(), c.kept ? 1 : 0);
        EXPECT_EQ(SyncTimeStamps::value(SyncTimeStamps::contactsEx), c.kept ? 1700000000000 : 0);
        EXPECT_EQ(pendingCleared, c.kept ? 0 : 1);

        // Back to an empty device for the next case.
        ASSERT_FALSE(ImWorld::logoff(*app));
        // Both cases share one fixture, so the flag, the table, the defaults and the screen stack
        // are reset by hand. A row left over here would spoil the count of the next case.
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        TableStore::shared().clear<UserMini4List>();
        UserDefaults::standard().clear();
        nav->popToRootViewController(false);
    }
}

TEST_F(AccountLoginTest, GroupMembersAreAskedOneRequestPerAnsweredGroup)
{
    ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")));
    world.service->registerUser(QStringLiteral("1025"), QStringLiteral("x")); // already there: ignored
    ImGroup first;
    first.subject = QStringLiteral("A");
    ImGroup created;
    // The service's calls give back an error, so ASSERT_FALSE means that the call succeeded. The
    // group's id is read from created in the next step.
    ASSERT_FALSE(world.service->createGroup(QStringLiteral("1024"), first, {}, &created));
    ASSERT_FALSE(world.service->addOccupants(QStringLiteral("1024"), created.groupId, {QStringLiteral("1025")}, {}, &created));
    // The client's own group list has to be filled before the groups are updated, and it arrives
    // asynchronously, hence the wait.
    app->fetchMyGroups([](const QList<ImGroup> &, const ImError &) {});
    ASSERT_TRUE(waitUntil([&] { return !app->groupList().isEmpty(); }));

    // An outdated row for 1025 shows that the reply replaces a row instead of adding a second one:
    // one row before, two after, for 1024 and 1025.
    TableStore::shared().insert(UserMini4List{1025, QStringLiteral("旧名"), QString()});
    AccountLogin::updateGroupsAction();
    ASSERT_TRUE(waitForRequest(QStringLiteral("/app/listUserByIds")));
    const QJsonArray ids =
        QJsonDocument::fromJson(backend.requests().last().fields.value(QStringLiteral("p.str1")).toUtf8()).array();
    // The order counts here. The two members come first and the list ends with 1, which is not a
    // member of this group and yields no row below.
    EXPECT_EQ(ids.toVariantList(), (QVariantList{QStringLiteral("1024"), QStringLiteral("1025"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([] { return TableStore::shared().count<UserMini4List>() == 2; }));
    const auto rows = TableStore::shared().search<UserMini4List>();
    QStringList names;
    for (const auto &row : rows)
        names << row.name;
    // The search promises no order here, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}
