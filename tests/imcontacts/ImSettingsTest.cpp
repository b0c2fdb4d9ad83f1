// The IM settings list: its switches, its entries and its logout through the shell's
// one logout routine.
#include "ImContactsFixture.h"

#include "imcontacts/BlackListViewController.h"
#include "imcontacts/DebugViewController.h"
#include "imcontacts/EditNicknameViewController.h"
#include "imcontacts/PushNotificationViewController.h"
#include "imcontacts/SettingsViewController.h"
#include "imcontacts/UserProfileEditViewController.h"
#include "platform/SessionLogout.h"
#include "ui/SwitchView.h"

// Drives the settings list through its switches, its rows and its logout button, and checks the
// effect in the chat client (`app`), in the stored defaults or on the navigation stack. State that
// a test needs in the client or the defaults is set before openSettings, because a new screen
// takes its switch positions from there. The logout test puts its own routine into SessionLogout,
// which is shared by the whole process, so TearDown installs an empty one before the fixture
// itself is taken down.
class ImSettingsTest : public ImContactsFixture
{
protected:
    void TearDown() override
    {
        // The routine installed by the logout test captures locals of that test by reference. Left
        // in place it would hold dangling references once the test body has returned.
        SessionLogout::install({});
        ImContactsFixture::TearDown();
    }

    SettingsViewController *openSettings()
    {
        return open<SettingsViewController>(QStringLiteral("SettingsViewController"));
    }
};

TEST_F(ImSettingsTest, NineRowsWithFourSwitches)
{
    auto *settings = openSettings();
    EXPECT_EQ(settings->title(), tr("title.setting"));
    TableView *table = settings->tableView();
    ASSERT_EQ(table->numberOfRows(0), 9);
    const char *keys[] = {"setting.autoLogin", "title.apnsSetting", "title.buddyBlock", "title.debug", "setting.useIp",
                          "setting.deleteConWhenLeave", "setting.iospushname", "setting.showCallInfo",
                          "setting.personalInfo"};
    // A row has either a switch or a disclosure arrow, never both, so this one list decides both
    // checks in the loop.
    const QList<int> switchRows{0, 4, 5, 7};
    for (int row = 0; row < 9; ++row) {
        // Nine rows of 50 need 450 pixels, so the later rows may lie outside the view. Scrolling
        // first brings the row in before its cell is asked for.
        table->scrollToRow({0, row});
        TableViewCell *cell = table->cellForRow({0, row});
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->textLabel()->text(), tr(keys[row])) << row;
        EXPECT_EQ(table->rectForRow({0, row}).height(), 50);
        const QList<SwitchView *> switches = cell->findChildren<SwitchView *>();
        // findChildren searches the whole subtree, so a switch nested anywhere in the cell counts.
        // Comparing with exactly 1 or 0 would also show a reused cell that kept the switch of
        // another row.
        EXPECT_EQ(switches.size(), switchRows.contains(row) ? 1 : 0) << row;
        EXPECT_EQ(cell->accessoryType() == TableViewCell::Accessory::DisclosureIndicator, !switchRows.contains(row))
            << row;
    }
    EXPECT_EQ(settings->logoutButton()->text(), tr("setting.loginUser").arg(QStringLiteral("1024")));
    EXPECT_EQ(settings->footerView()->height(), 80);
}

TEST_F(ImSettingsTest, SwitchesReachTheChatManagerAndTheStoredValues)
{
    app->setDeleteConversationWhenLeaveGroup(true);
    UserDefaults::standard().setValue(QStringLiteral("showCallInfo"), true);
    auto *settings = openSettings();
    EXPECT_FALSE(settings->autoLoginSwitch()->isChecked());
    EXPECT_FALSE(settings->ipSwitch()->isChecked());
    EXPECT_TRUE(settings->delConversationSwitch()->isChecked());
    EXPECT_TRUE(settings->showCallInfoSwitch()->isChecked());

    // The switch was just seen to be off. With the client set to off as well, the true read after
    // the click can only come from the click.
    app->setAutoLoginEnabled(false);
    settings->autoLoginSwitch()->click();
    EXPECT_TRUE(app->isAutoLoginEnabled());
    settings->ipSwitch()->click();
    EXPECT_TRUE(app->isUseIp());
    // This switch writes to two places, the client and the stored defaults, and both are checked.
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("identifier_userip_enable")));
    settings->delConversationSwitch()->click();
    EXPECT_FALSE(app->isDeleteConversationWhenLeaveGroup());
    settings->showCallInfoSwitch()->click();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("showCallInfo")));
    // The second click shows that the handler stores the new position in both directions.
    settings->showCallInfoSwitch()->click();
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("showCallInfo")));

    // refreshConfig reads the client's settings back without reporting a change.
    app->setAutoLoginEnabled(false);
    // The clicks above left both switches on. Changing the client behind the screen's back means
    // refreshConfig has to move both of them to off.
    app->setUseIp(false);
    settings->refreshConfig();
    EXPECT_FALSE(settings->autoLoginSwitch()->isChecked());
    EXPECT_FALSE(settings->ipSwitch()->isChecked());
    // The stored value is still true from the earlier click. Had the refresh run the switch's
    // change handler, it would have stored false here.
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("identifier_userip_enable")));
}

TEST_F(ImSettingsTest, RowsOpenTheirScreens)
{
    auto *settings = openSettings();
    const QList<QPair<int, const char *>> rows{{1, "PushNotificationViewController"},
                                               {2, "BlackListViewController"},
                                               {3, "DebugViewController"},
                                               {6, "EditNicknameViewController"},
                                               {8, "UserProfileEditViewController"}};
    for (const auto &[row, screen] : rows) {
        settings->tableView()->tapRow({0, row});
        drainEvents();
        EXPECT_STREQ(nav->topViewController()->metaObject()->className(), screen) << row;
        // The list must not come back with the row still selected after its screen is closed.
        EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow().has_value());
        // Going back to the list before the next tap means that the top screen can only be the one
        // opened by the row under test.
        nav->popToViewController(settings, false);
        drainEvents();
    }
    // Tapping a switch row beside its switch must open nothing.
    for (int row : {0, 4, 5, 7}) {
        settings->tableView()->tapRow({0, row});
        drainEvents();
        EXPECT_EQ(nav->topViewController(), settings) << row;
    }
}

TEST_F(ImSettingsTest, VersionPageShowsTheClientVersion)
{
    auto *page = open<DebugViewController>(QStringLiteral("DebugViewController"));
    TableViewCell *cell = page->tableView()->cellForRow({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), tr("setting.sdkVersion"));
    EXPECT_EQ(cell->detailTextLabel()->text(), ImClient::shared().sdkVersion());
    // Two empty strings would also pass the comparison above, so the version itself must not be
    // empty.
    EXPECT_FALSE(ImClient::shared().sdkVersion().isEmpty());
}

// The shell's routine is replaced here by one that answers as told; the routine itself
// (1002 counting as logged off, the wipe) is tested with the account screens and the app.
TEST_F(ImSettingsTest, LogoutGoesThroughTheOneRoutineAndShowsARefusal)
{
    // `hint` says whether the error text should be shown. The 1002 case carries a text but counts
    // as logged off, so its text must stay hidden; only the refusal with code 1 shows one.
    struct Case
    {
        SessionLogout::Outcome outcome;
        bool hint;
    };
    const Case cases[] = {{{0, QString(), true}, false},
                          {{1002, QStringLiteral("User is not logged in"), true}, false},
                          {{1, QStringLiteral("Operation failed"), false}, true}};
    for (const Case &c : cases) {
        // Both locals are new for each case, so the call count starts at zero. Keeping the
        // callback in `pending` holds the logout open while the progress HUD is examined; a
        // routine that answered at once would leave no such moment.
        QList<bool> asked;
        SessionLogout::Done pending;
        SessionLogout::install([&](bool notLoggedInCounts, SessionLogout::Done done) {
            asked << notLoggedInCounts;
            pending = std::move(done);
        });
        auto *settings = openSettings();
        settings->logoutButton()->click();
        // One click must make exactly one call, and that call must ask for "not logged in" to
        // count as logged off.
        EXPECT_EQ(asked, QList<bool>{true});
        ASSERT_NE(settings->HUD(), nullptr);
        EXPECT_EQ(settings->HUD()->labelText(), tr("setting.logoutOngoing"));
        ASSERT_TRUE(pending);
        pending(c.outcome);
        drainEvents();
        EXPECT_FALSE(settings->HUD() && settings->HUD()->isShowing());
        if (!c.outcome.imErrorText.isEmpty()) {
            EXPECT_EQ(hints().contains(c.outcome.imErrorText), c.hint) << c.outcome.imErrorCode;
        }
        // Logged off, the IM screens close; refused, the user stays on the list.
        EXPECT_EQ(waitUntil([&] { return nav->topViewController() == root.data(); }, 500), c.outcome.loggedOff);
        // A refused logout leaves the list on the stack. Popping to the root lets the next case
        // start from the same place, whatever this one did.
        nav->popToRootViewController(false);
        drainEvents();
    }
}
