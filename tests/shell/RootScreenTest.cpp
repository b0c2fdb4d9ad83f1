// The root tab screen: tabs, faces by login state, bar items, badges and the compose entries.
#include "platform/widgets/ScreenRegistry.h"
#include "tests/shell/ShellFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/widgets/FirstContentScreen.h"
#include "platform/widgets/TimerSource.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/LoginViewController.h"
#include "shell/PlaceholderScreen.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RootScreenTest : public ShellFixture
{
};

// A home tab that says when its first content is painted, when the test says so.
class SlowHome : public PlaceholderScreen, public FirstContentScreen
{
public:
    SlowHome()
        : PlaceholderScreen(QStringLiteral("找"))
    {
    }
    // Stores the callback and does not call it, even if content was shown before; the next
    // contentShown() will.
    void whenFirstContentShown(std::function<void()> done) override { m_waiters.push_back(std::move(done)); }
    // The list is emptied before the callbacks run. Each is therefore called once, and one that
    // registers again goes into the fresh list without disturbing the loop.
    void contentShown()
    {
        for (const auto &done : std::exchange(m_waiters, {}))
            done();
    }

private:
    std::vector<std::function<void()>> m_waiters;
};

TEST_F(RootScreenTest, StartShowsFourTabsAndLoggedOutFacesThatFollowTheLoginState)
{
    ASSERT_NE(main(), nullptr);
    EXPECT_EQ(delegate->window()->rootViewController(), navigation());
    EXPECT_TRUE(delegate->window()->isVisible());

    // Read from the buttons of the bar, so this checks the order on screen as well as the titles.
    QStringList titles;
    for (XXTabBarButton *b : main()->tabBarView()->tabBarButtons())
        titles << b->item()->title();
    EXPECT_EQ(titles, (QStringList{"找", "消息", "通讯录", "我"}));
    EXPECT_EQ(main()->selectedIndex(), 0);

    // These three tabs have a logged-in and a logged-out face.
    const QList<ViewController *> loginTabs{main()->chatListVC(), main()->contactsVC(), main()->profileVC()};
    for (ViewController *tab : loginTabs) {
        ASSERT_NE(placeholder(tab), nullptr);
        EXPECT_FALSE(placeholder(tab)->showsLoggedInFace()) << tab->title().toStdString();
        EXPECT_NE(button(tab, "登录"), nullptr) << tab->title().toStdString();
        EXPECT_NE(button(tab, "注册"), nullptr) << tab->title().toStdString();
    }
    EXPECT_EQ(button(main()->findingVC(), "登录"), nullptr); // the home tab has no logged-out face

    MainViewController *first = main();
    // The flag is set before the notification because the faces follow the flag, not the posted
    // value: the next test posts true without setting it, and the login buttons stay.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    NotificationCenter::defaultCenter().post("loginStateChange", true);
    // The repeated notification must not build a new root: the same controller is expected
    // afterwards.
    NotificationCenter::defaultCenter().post("loginStateChange", true);
    EXPECT_EQ(main(), first);
    EXPECT_EQ(delegate->window()->rootViewController(), navigation());
    for (ViewController *tab : loginTabs) {
        EXPECT_TRUE(placeholder(tab)->showsLoggedInFace());
        EXPECT_EQ(button(tab, "登录"), nullptr);
    }

    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    NotificationCenter::defaultCenter().post("loginStateChange", false);
    for (ViewController *tab : loginTabs)
        EXPECT_FALSE(placeholder(tab)->showsLoggedInFace());
}

// Before its first paint the launch builds only the tab on screen; each hidden tab chooses its
// face once: when it is shown or told of an event first, else right after the first paint.
TEST_F(RootScreenTest, HiddenTabsChooseTheirFacesOnceAfterTheFirstPaintOrWhenNeededFirst)
{
    // Counts how often a tab has chosen its face, from the calls its placeholder recorded.
    const auto faces = [](ViewController *tab) {
        return int(placeholder(tab)->calls().count(QStringLiteral("checkAndSetupSubviews")));
    };
    // The three numbers are faces chosen before the first paint. Showing or informing one tab
    // chooses only that one, as in 0, 1, 0 for contacts, while a change of login state concerns
    // all three at once.
    const struct
    {
        const char *name;
        std::function<void()> beforePaint; // what happens before the first paint
        int chatList, contacts, profile;              // faces chosen by then
    } cases[] = {
        {"nothing", [] {}, 0, 0, 0},
        {"contacts tab shown", [this] { tapTab(2); }, 0, 1, 0},
        {"connection change for the messages tab",
         [this] { delegate->didConnectionStateChanged(ImConnectionState::Disconnected); }, 1, 0, 0},
        {"login state changed", [] { NotificationCenter::defaultCenter().post("loginStateChange", true); }, 1, 1, 1},
    };
    for (const auto &c : cases) {
        // The old delegate is destroyed before the new one is built. Assigning straight away would
        // construct the second while the first still existed.
        delegate.reset();
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        // Runs before the event loop gets a turn, so the first paint has not happened yet and the
        // counts below come from this step alone.
        c.beforePaint();
        EXPECT_EQ(faces(main()->chatListVC()), c.chatList) << c.name;
        EXPECT_EQ(faces(main()->contactsVC()), c.contacts) << c.name;
        EXPECT_EQ(faces(main()->profileVC()), c.profile) << c.name;

        ASSERT_TRUE(waitUntil([&] { return !main()->hasPendingFaces(); })) << c.name;
        for (ViewController *tab : {main()->chatListVC(), main()->contactsVC(), main()->profileVC()}) {
            // Still exactly 1, also for a tab that chose early: the work after the first paint
            // must pass over it.
            EXPECT_EQ(faces(tab), 1) << c.name << " " << tab->title().toStdString();
            // The account flag is still unset, so the logged-out face is right even in the case
            // that posted true.
            EXPECT_NE(button(tab, "登录"), nullptr) << c.name << " " << tab->title().toStdString();
        }
    }
}

// A home that says when its first content is painted holds the hidden tabs' faces back until
// then (their work would delay its replies), or until the fallback time after the first paint
// when it never says; a tab shown meanwhile still gets its face at once.
TEST_F(RootScreenTest, HiddenTabsWaitForTheHomesFirstContentOrTheFallbackTime)
{
    const auto faces = [](ViewController *tab) {
        return int(placeholder(tab)->calls().count(QStringLiteral("checkAndSetupSubviews")));
    };
    // Two ways to end the wait: the home reports its content, or the fallback time runs out.
    const struct
    {
        const char *name;
        std::function<void(SlowHome *, ManualTimerSource &)> release;
    } cases[] = {
        {"home painted its content", [](SlowHome *home, ManualTimerSource &) { home->contentShown(); }},
        {"home never says", [](SlowHome *, ManualTimerSource &timers) { timers.advance(MainViewController::kFacesFallbackMs); }},
    };
    for (const auto &c : cases) {
        // New timers for each case, so that the time advanced in one does not count towards the
        // fallback of the next.
        auto timers = std::make_shared<ManualTimerSource>();
        Timers::install(timers);
        // The launch makes the home tab by this name, so the slow one has to be registered before
        // the delegate starts.
        ScreenRegistry::add(QStringLiteral("KIVExhibitionFirstViewController"),
                            [](const QVariantMap &) -> ViewController * { return new SlowHome; });
        delegate.reset();
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        auto *home = dynamic_cast<SlowHome *>(main()->findingVC());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitUntil([&] { return home->isVisible(); }));
        drainEvents(); // the first paint, and turns of the loop after it

        // One millisecond short of the fallback, so the faces must still be held back. In the
        // second case the release then takes the timers past the limit.
        timers->advance(MainViewController::kFacesFallbackMs - 1);
        drainEvents();
        EXPECT_TRUE(main()->hasPendingFaces()) << c.name;
        for (ViewController *tab : {main()->chatListVC(), main()->contactsVC(), main()->profileVC()})
            EXPECT_EQ(faces(tab), 0) << c.name << " " << tab->title().toStdString();
        // Tab 3 is the profile. It gets its face at once although neither the content nor the
        // fallback has released the others.
        tapTab(3);
        EXPECT_EQ(faces(main()->profileVC()), 1) << c.name;
        EXPECT_NE(button(main()->profileVC(), "登录"), nullptr) << c.name;

        c.release(home, *timers);
        ASSERT_TRUE(waitUntil([&] { return !main()->hasPendingFaces(); })) << c.name;
        // The profile stays at 1 although the release came after its face was chosen.
        for (ViewController *tab : {main()->chatListVC(), main()->contactsVC(), main()->profileVC()})
            EXPECT_EQ(faces(tab), 1) << c.name << " " << tab->title().toStdString();
        // The delegate goes before the timers are removed, so none of its screens outlives the
        // source of their time.
        delegate.reset();
        Timers::install(nullptr);
    }
    delegate = std::make_unique<AppDelegate>(); // for the fixture's tear-down
}

TEST_F(RootScreenTest, LoggedOutButtonsOpenLoginWithTheRootAndVerificationWithFlag1)
{
    // The contacts tab has to be shown first: a hidden tab may not have chosen its face yet, and
    // then there would be no login button to click.
    main()->tabBarView()->buttonClick(main()->tabBarView()->tabBarButtons().at(2));
    button(main()->contactsVC(), "登录")->click();
    auto *login = dynamic_cast<LoginViewController *>(navigation()->topViewController());
    ASSERT_NE(login, nullptr);
    // The login screen is told which controller it was opened from.
    EXPECT_EQ(login->previousVC(), main());

    // Back to the root without animation, so that the next screen on top can only come from the
    // second button.
    navigation()->popToRootViewController(false);
    button(main()->contactsVC(), "注册")->click();
    auto *verification = dynamic_cast<KIVVerifyPhoneNumberViewController *>(navigation()->topViewController());
    ASSERT_NE(verification, nullptr);
    EXPECT_EQ(verification->operationFlag(), 1);
}

TEST_F(RootScreenTest, TabSelectionSetsTitleAndBarItems)
{
    // Held by reference, so the later checks see the live item as the tabs change.
    const NavigationItem &item = main()->navigationItem();
    EXPECT_EQ(item.rightItems.size(), 1u);
    EXPECT_EQ(item.leftItems.size(), 1u);
    // The bar item holds the widget around the search button, not the button itself.
    EXPECT_EQ(item.rightItems.front().customView.data(), main()->searchExhibitionBtn()->parentWidget());

    XXTabBarView *bar = main()->tabBarView();
    // Home comes last on purpose: its two bar items must return after the other tabs have removed
    // them, and its title must be empty again.
    const struct
    {
        int tab;
        QString title;
        size_t items;
    } cases[] = {{1, "消息", 0}, {2, "通讯录", 0}, {3, "我", 0}, {0, "", 1}};
    for (const auto &c : cases) {
        bar->buttonClick(bar->tabBarButtons().at(c.tab));
        EXPECT_EQ(main()->selectedIndex(), c.tab);
        EXPECT_EQ(item.title, c.title) << c.tab;
        EXPECT_EQ(item.rightItems.size(), c.items) << c.tab;
        EXPECT_EQ(item.leftItems.size(), c.items) << c.tab;
    }
    // The loop ended on the home tab, where the search button belongs; the click is passed on to
    // that screen.
    main()->searchExhibitionBtn()->click();
    EXPECT_TRUE(placeholder(main()->findingVC())->calls().contains("searchExhibition"));
}

TEST_F(RootScreenTest, ComposeButtonOffersThreeEntriesThatPushTheirScreens)
{
    QList<QPair<QString, QString>> offered;
    std::function<void(int)> choose;
    // Takes the place of the real menu: it notes the entries and keeps the callback, so the test
    // can choose without a popup.
    MainViewController::setComposeMenu([&](QWidget *host, const QList<QPair<QString, QString>> &entries,
                                           std::function<void(int)> select) {
        EXPECT_EQ(host, navigation());
        offered = entries;
        choose = select;
    });
    main()->tabBarView()->addButton()->click();
    MainViewController::setComposeMenu({});
    // Calling an empty std::function throws, so the test stops here if the menu was not opened.
    ASSERT_TRUE(choose);
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(offered.at(0).first, "交换名片");
    EXPECT_EQ(offered.at(2).second, "icon_main_popview_03");

    QList<QPair<QString, QVariantMap>> made;
    // Logs the name and properties of each screen the registry makes. It refers to a local list,
    // so it has to be taken out again before the test ends.
    ScreenRegistry::makeObserver() = [&](const QString &name, const QVariantMap &properties) { made << qMakePair(name, properties); };
    const struct
    {
        int index;
        QString screen;
    } cases[] = {{0, "KIVContactsActionViewController"},
                 {1, "KIVCompanyNewsRootViewController"},
                 {2, "KIVForumTypeRootListViewController"}};
    for (const auto &c : cases) {
        made.clear();
        choose(c.index);
        ASSERT_EQ(navigation()->viewControllers().size(), 2) << c.index;
        ASSERT_FALSE(made.isEmpty());
        // The first one made is the chosen screen; others may follow if it makes screens of its
        // own.
        EXPECT_EQ(made.first().first, c.screen);
        // The company news opened from here is tied to no particular exhibition, which is passed
        // as id 0.
        if (c.index == 1) {
            EXPECT_EQ(made.first().second.value("exhibitionId"), 0);
        }
        // Returns to a stack of one, so that a size of 2 proves the push in the next round.
        navigation()->popToRootViewController(false);
    }
    ScreenRegistry::makeObserver() = nullptr;
    // An index outside the three entries is ignored, and the root stays alone on the stack.
    choose(7);
    EXPECT_EQ(navigation()->viewControllers().size(), 1);
}

TEST_F(RootScreenTest, PendingApplicationsBadgeTheContactsTab)
{
    TabBarItem *item = main()->contactsVC()->tabBarItem();
    EXPECT_FALSE(item->badgeValue());
    // Twelve applications with different user names, 100 to 111. The "12" passed along is the
    // account; that it equals the number expected on the badge is chance.
    for (int i = 0; i < 12; ++i)
        PendingApplyList::shared().addNewApply({{"username", QString::number(100 + i)}}, "12");
    // Without a user name an application is refused, so the count stays at twelve.
    EXPECT_FALSE(PendingApplyList::shared().addNewApply({{"groupId", "g"}}, "12"));
    NotificationCenter::defaultCenter().post("setupUntreatedApplyCount");
    EXPECT_EQ(item->badgeValue(), "12");
    PendingApplyList::shared().clear();
    // The list is cleared without a notification, so the badge is recomputed by a direct call. At
    // zero it has no value.
    main()->setupUntreatedApplyCount();
    EXPECT_FALSE(item->badgeValue());
}

// A chat screen that notes, when the root closes its picker, how the root looked then.
class PickerChat : public PlaceholderScreen
{
public:
    PickerChat(const QVariantMap &properties, std::function<void()> onHide)
        : PlaceholderScreen(QStringLiteral("chat"), properties)
        , m_onHide(std::move(onHide))
    {
    }
    // Runs the callback while the root is still in the middle of its jump, so what it notes is the
    // state before or after the stack changes, depending on the order the root keeps.
    void hideImagePicker() override { m_onHide(); }

private:
    std::function<void()> m_onHide;
};

// Registers a chat screen that reports the closing of its picker, to check the order of closing,
// popping and switching tabs.
class RootChatJumpTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ScreenRegistry::add(QStringLiteral("ChatViewController"), [this](const QVariantMap &p) -> ViewController * {
            return new PickerChat(p, [this] {
                // Written as title on top, stack size and tab: "34@3/0" means that chat 34 was on
                // top of three screens with the home tab selected.
                hides << QStringLiteral("%1@%2/%3")
                             .arg(navigation()->topViewController()->windowTitle())
                             .arg(navigation()->viewControllers().size())
                             .arg(main()->selectedIndex());
            });
        });
    }
    void TearDown() override
    {
        // The factory captures this fixture, so it must not stay registered once the test is over.
        ScreenRegistry::remove(QStringLiteral("ChatViewController"));
        ShellFixture::TearDown();
    }

    // Goes through the registry, so the screen comes from the factory above. The chatter also
    // becomes the window title, since that is what the entries in hides show.
    ViewController *pushChat(const QString &chatter, int type = 0)
    {
        ViewController *chat = ScreenRegistry::make(QStringLiteral("ChatViewController"),
                                                    {{"chatter", chatter}, {"conversationType", type}});
        chat->setWindowTitle(chatter);
        navigation()->pushViewController(chat, false);
        return chat;
    }

    // The root counts as no chat, whatever screenAs() finds there, so an empty string means that
    // no chat is on top.
    QString chatterOnTop() const
    {
        auto *chat = screenAs<ChatScreen>(navigation()->topViewController());
        return chat && navigation()->topViewController() != main() ? chat->chatter() : QString();
    }

    QStringList hides;
};

TEST_F(RootChatJumpTest, TheMessagesTabShowsOnlyAfterTheOpenChatClosedItsPicker)
{
    // With a settings screen under the chat the jump has two screens to remove, and the stack size
    // before it is 3.
    navigation()->pushViewController(ScreenRegistry::make(QStringLiteral("KIVSettingsViewController")), false);
    pushChat(QStringLiteral("34"));
    main()->jumpToChatList();
    EXPECT_EQ(hides, QStringList{QStringLiteral("34@3/0")}) << "closed while the chat was still up";
    EXPECT_EQ(navigation()->viewControllers().size(), 1);
    EXPECT_EQ(main()->selectedIndex(), 1);
    EXPECT_EQ(main()->navigationItem().title, QStringLiteral("消息"));

    // Nothing to close: the root only switches.
    main()->tabBarView()->buttonClick(main()->tabBarView()->tabBarButtons().at(3));
    // Starting from tab 3 makes the switch to tab 1 visible. No chat is open, so hides keeps its
    // single entry.
    main()->jumpToChatList();
    EXPECT_EQ(hides.size(), 1);
    EXPECT_EQ(main()->selectedIndex(), 1);
}

TEST_F(RootChatJumpTest, ATappedNotificationOpensItsChatAfterClosingThePicker)
{
    // The stack before each case is root, settings and chat 34. The same chat leaves all three,
    // another chat leaves root and the new one, and a missing partner leaves the root alone.
    const struct
    {
        QVariantMap userInfo;
        QString top;        // chatter of the chat on top afterwards, empty: the root
        int stack;          // screens on the stack afterwards
        QString hide;       // what the open chat saw when its picker was closed
    } cases[] = {
        {{{"ConversationChatter", "34"}, {"MessageType", 0}}, "34", 3, "34@3/0"},    // the same chat stays
        {{{"ConversationChatter", "56"}, {"MessageType", 0}}, "56", 2, "34@3/0"},    // another chat replaces it
        {{{"ConversationChatter", "g1"}, {"MessageType", 1}}, "g1", 2, "34@3/0"},
        {{{"MessageType", 0}}, "", 1, "34@3/0"},                                      // no partner: the list
    };
    for (const auto &c : cases) {
        navigation()->popToRootViewController(false);
        hides.clear();
        navigation()->pushViewController(ScreenRegistry::make(QStringLiteral("KIVSettingsViewController")), false);
        pushChat(QStringLiteral("34"));
        main()->didReceiveLocalNotification(c.userInfo);
        const QString label = c.userInfo.value("ConversationChatter").toString();
        // The entry also expects tab 0 each time, although the loop does not reset the tab. That
        // holds because opening a chat leaves the selected tab as it is.
        EXPECT_EQ(hides, QStringList{c.hide}) << label.toStdString();
        EXPECT_EQ(chatterOnTop(), c.top) << label.toStdString();
        EXPECT_EQ(navigation()->viewControllers().size(), c.stack) << label.toStdString();
    }
    // The switch to the messages tab comes from the last case, the one without a partner. Moved
    // further up, it would make the cases after it report tab 1.
    EXPECT_EQ(main()->selectedIndex(), 1);

    // A chat under another screen comes back to the top; the screen above it had no picker.
    navigation()->popToRootViewController(false);
    hides.clear();
    ViewController *chat = pushChat(QStringLiteral("34"));
    navigation()->pushViewController(ScreenRegistry::make(QStringLiteral("KIVSettingsViewController")), false);
    main()->didReceiveLocalNotification({{"ConversationChatter", "34"}, {"MessageType", 0}});
    // Compares the pointers: the existing chat must return, not a new one for the same partner.
    EXPECT_EQ(navigation()->topViewController(), chat);
    // The chat's picker is left alone, since the chat was not on top when the notification was
    // tapped.
    EXPECT_TRUE(hides.isEmpty());

    // A group chat is opened as a group.
    main()->didReceiveLocalNotification({{"ConversationChatter", "g1"}, {"MessageType", 1}});
    auto *group = dynamic_cast<PlaceholderScreen *>(navigation()->topViewController());
    ASSERT_TRUE(group);
    // The MessageType of the notification becomes the conversation type of the screen.
    EXPECT_EQ(group->property("conversationType"), 1);
    // No group "g1" was created in this test, so the id itself serves as the title.
    EXPECT_EQ(group->property("title"), "g1");
}

} // namespace
