// Every road out of a session empties the local tables, the sync time stamps and the
// stored credentials: settings, password change and session loss.
#include "AccountFixture.h"

#include <QCheckBox>

#include "core/model/TableRecords.h"
#include "core/store/SyncTimeStamps.h"
#include "platform/widgets/TableView.h"
#include "shell/account/KIVLogoutUtilBsn.h"
#include "shell/account/KIVResetPasswordViewController.h"
#include "shell/account/KIVSettingsViewController.h"

// Checks each way of ending a session against one shared picture of a wiped device. A test first
// calls logInWithData, which logs in, plants a row and the time stamps and resets the recorded
// events, then triggers its own ending. Where the session really ends, expectWiped compares flag,
// tables, stamps, credentials and notifications. It does not wait for anything, so a test has to
// wait for its ending first, unless the wipe itself must be immediate. Refused endings are checked
// the other way round: the data and the flag must still be there.
class AccountLogoutTest : public AccountFixture
{
protected:
    // Logged in with a filled table and six stamps as after a sync.
    void logInWithData()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on and report further failures. The first one reported is the one to read.
        ASSERT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("123456")))
            << alerts->messages().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(TableStore::shared().insert(UserMini4List{7, QStringLiteral("某人"), QString()}));
        for (const QString &key : SyncTimeStamps::allKeys())
            UserDefaults::standard().setValue(key, QVariant(qint64(1700000000000)));
        // The login itself has reported a state and refreshed the root, so the records are emptied
        // and expectWiped sees only what the logout adds.
        loginStates.clear();
        refreshed.clear();
        pendingCleared = 0;
    }

    // The counts are exact: one clearing, one false state and one refresh. An ending that runs its
    // wipe twice fails here even though the stored data looks right.
    void expectWiped()
    {
        EXPECT_EQ(loginFlag(), 0);
        EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 0);
        // A removed stamp and a stamp set to zero both read as 0, so either way of resetting
        // passes.
        for (const QString &key : SyncTimeStamps::allKeys())
            EXPECT_EQ(UserDefaults::standard().value(key).toLongLong(), 0) << key.toStdString();
        // The next contacts sync asks for everything.
        EXPECT_EQ(SyncTimeStamps::requestValue(SyncTimeStamps::contactsEx), QVariant(0));
        for (const QString &key : SessionKeys::secureKeys())
            EXPECT_EQ(secure(key), QString()) << key.toStdString();
        EXPECT_FALSE(app->isAutoLoginEnabled());
        EXPECT_EQ(baasClient().currentUser(), QString());
        EXPECT_EQ(pendingCleared, 1);
        EXPECT_EQ(loginStates, QList<bool>{false});
        EXPECT_EQ(refreshed, QList<ViewController *>{root.data()});
    }
};

TEST_F(AccountLogoutTest, SettingsLogoutWipesTheSession)
{
    logInWithData();
    auto *settings = push(new KIVSettingsViewController);
    // A tap on the row beside its button logs out as the button does.
    settings->tableView()->tapRow({1, 0});
    // The ending runs in steps that finish at different times: the flag, the request to the back
    // end, then the return to the root. All three are awaited because the wipe check reads the
    // state at once.
    ASSERT_TRUE(waitUntil([&] { return loginFlag() == 0; }));
    ASSERT_TRUE(waitForRequest(QStringLiteral("/app/logout")));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root.data(); }));
    expectWiped();
    EXPECT_FALSE(app->isLoggedIn());
    EXPECT_EQ(backend.sessionCount(), 0);
}

TEST_F(AccountLogoutTest, RefusedImLogoffKeepsTheUserLoggedIn)
{
    logInWithData();
    auto *settings = push(new KIVSettingsViewController);
    world.service->injectFault(ImFault::Logoff, ImErrorCode::General);
    settings->logoutAction();
    // The hidden or missing HUD marks the end of the attempt. Checking earlier would find the user
    // logged in simply because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return !settings->HUD() || !settings->HUD()->isShowing(); }));
    drainEvents();
    EXPECT_EQ(loginFlag(), 1);
    // The IM logoff comes first, and its refusal stops the chain before the back end is told or a
    // table is touched.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/logout")), 0);
    EXPECT_EQ(TableStore::shared().count<UserMini4List>(), 1);
    EXPECT_FALSE(secure(SessionKeys::kCookie).isEmpty());
    EXPECT_TRUE(loginStates.isEmpty());
}

TEST_F(AccountLogoutTest, ImAlreadyLoggedOffStillLogsOut)
{
    logInWithData();
    auto *settings = push(new KIVSettingsViewController);
    // This error already means what the logout wants, so it must count as success. Treated like
    // the General error above, it would leave the user unable to log out.
    world.service->injectFault(ImFault::Logoff, ImErrorCode::UserNotLoggedIn);
    settings->logoutAction();
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root.data(); }));
    expectWiped();
}

TEST_F(AccountLogoutTest, FailedLogoutReplyStillWipesLocally)
{
    logInWithData();
    // With the back end gone the logout request cannot be answered. The user sees the network
    // error once, and the wipe must not depend on the reply.
    backend.stop();
    KIVLogoutUtilBsn::logout(false, {}, {});
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
    expectWiped();
}

TEST_F(AccountLogoutTest, SessionLossWipesWithoutWaitingForTheImService)
{
    logInWithData();
    // The count is taken before the ending and compared afterwards, so the check holds whatever
    // was requested earlier.
    const int logoutsBefore = backend.requestCount(QStringLiteral("/app/logout"));
    KIVLogoutUtilBsn::endSession(true);
    // Already ended, before the IM logoff answered.
    expectWiped();
    // The IM logoff goes on in the background. Waiting for it also gives a wrongly sent logout
    // request or an alert time to show up before the last two checks.
    ASSERT_TRUE(waitUntil([&] { return !app->isLoggedIn(); }));
    // The lost session is not reported to the back end, so no network alert can follow.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/logout")), logoutsBefore);
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(AccountLogoutTest, PasswordChangeEndsLoggedOutAndTheNewPasswordWorks)
{
    logInWithData();
    auto *change = push(new KIVResetPasswordViewController);
    // The button needs text in both fields: it stays disabled with neither and with only the old
    // password, and is enabled once the new one is filled in too.
    EXPECT_FALSE(change->rightBBi()->isEnabled());
    change->oldPasswordTF()->setText(QStringLiteral("123456"));
    EXPECT_FALSE(change->rightBBi()->isEnabled());
    change->newPasswordTF()->setText(QStringLiteral("abcdef"));
    EXPECT_TRUE(change->rightBBi()->isEnabled());
    change->passwordSwitch()->setChecked(true);
    EXPECT_EQ(change->newPasswordTF()->echoMode(), QLineEdit::Normal);
    change->passwordSwitch()->setChecked(false);
    EXPECT_EQ(change->newPasswordTF()->echoMode(), QLineEdit::Password);

    change->rightBBi()->click();
    ASSERT_TRUE(waitForRequest(QStringLiteral("/app/logout")));
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() == root.data(); }));
    const auto all = backend.requests();
    // The password change has to precede the logout, because it needs the session that the logout
    // ends. The last two requests are therefore compared by position.
    EXPECT_EQ(all[all.size() - 2].path, QStringLiteral("/app/updatePwd"));
    EXPECT_EQ(all.last().path, QStringLiteral("/app/logout"));
    expectWiped();

    alerts->clear();
    // A full login shows that the new password is accepted by both the back end and the IM
    // service, since logIn needs both halves.
    EXPECT_TRUE(logIn(QStringLiteral("13800000000"), QStringLiteral("abcdef")))
        << alerts->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(AccountLogoutTest, WrongCurrentPasswordKeepsTheUser)
{
    logInWithData();
    auto *change = push(new KIVResetPasswordViewController);
    change->oldPasswordTF()->setText(QStringLiteral("wrong"));
    change->newPasswordTF()->setText(QStringLiteral("abcdef"));
    change->rightBBi()->click();
    ASSERT_TRUE(waitForRequest(QStringLiteral("/app/updatePwd")));
    // The failure is reported in a HUD over the navigation controller and not as an alert, so the
    // HUDs are searched for the text. It may disappear again, hence the polling.
    ASSERT_TRUE(waitUntil([&] {
        for (ProgressHud *hud : ProgressHud::hudsIn(nav))
            if (hud->labelText() == QStringLiteral("密码修改失败"))
                return true;
        return false;
    }));
    EXPECT_EQ(loginFlag(), 1);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/logout")), 0);
    EXPECT_TRUE(alerts->shown().empty()); // the back end's desc is not shown
}
