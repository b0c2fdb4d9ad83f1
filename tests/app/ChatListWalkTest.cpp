// Walks through the messages tab of the running app: log in as 张三 through the tab's own
// "登录", then 李四 and the customer service write from devices of their own on the same
// embedded IM service; or the seeded sample robot greets and answers. Screenshots go to
// <build>/gallery/walk_chat_*.png.
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/FeatureScreens.h"
#include "tests/app/AppWalkFixture.h"
#include "chat/BubbleTextLabel.h"
#include "chat/ChatListCell.h"
#include "chat/ChatListViewController.h"
#include "chat/IMRobotChatTextBubbleView.h"
#include "chat/IMRotbotChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotChatViewController.h"
#include "chat/RobotManager.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImSeed.h"
#include "im/ImClock.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/StringTable.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"
#include "tests/chat/BubblePoints.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/XXTabBarView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/VisibleButton.h"

namespace {

// Closes what the home tab presents over everything (its reward pop-up), as a person would.
void closePresented(ViewController *root)
{
    // A null root, or one that presents nothing, makes the whole call a no-op: the wait below is
    // met at its first check. It can therefore be called before every screenshot.
    if (ViewController *presented = root ? root->presentedViewController() : nullptr)
        presented->dismissViewController(false);
    waitUntil([&] { return !root || !root->presentedViewController(); });
}

// The folder lies next to the one holding the test program. A failed assertion returns from this
// helper only, so the calling test goes on and is reported as failed.
void shoot(QWidget *window, const QString &name)
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    QDir().mkpath(dir);
    ASSERT_TRUE(window->grab().save(dir + QStringLiteral("/walk_chat_") + name + QStringLiteral(".png")));
}

// A partner's own device on the app's IM service.
std::unique_ptr<LocalImClient> partner(LocalImService &service, const QTemporaryDir &dir, const QString &name)
{
    // The account must exist before the login below, which uses the same rule for the password:
    // the name followed by "-pw".
    service.registerUser(name, name + QStringLiteral("-pw"));
    // The folder carries the partner's name, so two partners in one test keep their local data
    // apart.
    auto client = std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("device-") + name));
    bool done = false;
    // The callback comes on a later turn or at once; it sets done for a success and for an error
    // alike, so the wait does not depend on the outcome.
    client->login(name, name + QStringLiteral("-pw"), [&](const QVariantMap &, const ImError &) { done = true; });
    waitUntil([&] { return done; });
    return client;
}

} // namespace

// The app on the sample back end and an embedded IM service of its own.
class ChatListWalkTest : public AppWalkFixture
{
protected:
    // The IM client is shared here, before a test builds its AppDelegate, so the app starts with
    // the embedded service already in place.
    void SetUp() override
    {
        AppWalkFixture::SetUp();
        useEmbeddedService();
    }

    // Opens the messages tab and logs 张三 in through its own "登录"; `tab` is the tab
    // showing its list after that.
    void logInFromTheTab(AppDelegate &delegate, ChatListViewController **tab)
    {
        MainViewController *main = delegate.mainController();
        // The home tab's reward pop-up comes with its billboard's reply.
        waitForReplies();
        // The pop-up lies over the whole app, so it has to go before the tab can be used and
        // photographed.
        closePresented(main->navigationController());
        // Position 1 is the messages tab, the second from the left.
        main->tabBarView()->tabBarButtons().at(1)->click();
        // A hidden tab gets its face some turns after the start, so the button may not be there
        // yet.
        waitUntil([&] { return visibleButton(main->chatListVC(), QStringLiteral("登录")) != nullptr; });
        *tab = dynamic_cast<ChatListViewController *>(main->chatListVC());
        ASSERT_NE(*tab, nullptr);
        shoot(delegate.window(), QStringLiteral("1_logged_out"));

        QPushButton *login = visibleButton(*tab, QStringLiteral("登录"));
        ASSERT_NE(login, nullptr);
        login->click();
        // The cast below is unchecked and relies on this wait having seen a login screen on top.
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<LoginViewController *>(main->navigationController()->topViewController()) != nullptr;
        }));
        auto *loginScreen = static_cast<LoginViewController *>(main->navigationController()->topViewController());
        loginScreen->usernameTextField()->setText(QStringLiteral("13800000000"));
        loginScreen->passwordTextField()->setText(QStringLiteral("123456"));
        loginScreen->loginButton()->click();
        // The back end's login comes first; a failure prints the alerts, which usually tell why.
        // The longer limit leaves room for the whole exchange.
        ASSERT_TRUE(waitUntil([] { return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1; }, 10000))
            << alerts->messages().join('|').toStdString();
        // The IM session is a second login with an end of its own: the account flag alone does not
        // say that messages can arrive.
        ASSERT_TRUE(waitUntil([&] { return ImClient::shared().chatManager().isLoggedIn(); }));
        *tab = dynamic_cast<ChatListViewController *>(main->chatListVC());
        // The tab is read afresh after the login, so the caller does not depend on the pointer
        // taken from the logged-out state.
        ASSERT_NE(*tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return (*tab)->isLoggedInFace(); }));
    }

};

TEST_F(ChatListWalkTest, TwoPartnersWriteAndTheTabListsThem)
{
    {
        AppDelegate delegate;
        ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
        PhoneWindow *window = delegate.window();
        MainViewController *main = delegate.mainController();
        ChatListViewController *tab = nullptr;
        logInFromTheTab(delegate, &tab);
        // An assertion that fails in the helper leaves only the helper, and tab may still be null
        // then.
        if (HasFatalFailure())
            return;
        // Hides the fixture's unique_ptr of the same name behind a plain reference for the rest of
        // the block.
        LocalImService &service = *this->service;

        // The customer service greets first; 李四 then sends four messages with his identity.
        auto customerService = partner(service, dir, QStringLiteral("1"));
        auto lisi = partner(service, dir, QStringLiteral("1025"));
        // The recipient is always 张三's IM name; only the sender, the body and the extension vary.
        auto send = [&](LocalImClient &from, const ImMessageBody &body, const QVariantMap &ext) {
            from.chatManager().sendMessage(ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat, body, ext));
            // Distinct time stamps: the next message goes once the service's clock has moved on.
            const qint64 sentBy = service.clock().nowMs();
            // If the clock read 1000 after sending, the next message waits for 1001 or later.
            // Equal stamps would leave the order open, and the checks below need the voice message
            // to be the newest.
            waitUntil([&] { return service.clock().nowMs() > sentBy; });
        };
        // Sent without an identity, so the row's title "在线客服" cannot come from the message.
        send(*customerService, ImMessageBody::textBody(QStringLiteral("您好,有什么可以帮您?")), {});
        // The sender's id and name with an empty last part. The list's title and the search below
        // both depend on this name, as the IM name is only "1025".
        const QVariantMap identity{{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|")}};
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString picturePath = dir.filePath(QStringLiteral("p.png"));
        // The image message is given a path, so the picture has to be on disk before it is sent.
        picture.save(picturePath);
        send(*lisi, ImMessageBody::textBody(QStringLiteral("你好[(D)]")), identity);
        send(*lisi, ImMessageBody::imageBody(picturePath, QStringLiteral("p.png")), identity);
        send(*lisi, ImMessageBody::locationBody(31.19, 121.44, QStringLiteral("上海国际会展中心")), identity);
        // The picture's file stands in for a recording: the list shows only that a voice message
        // came, and nothing here plays it.
        send(*lisi, ImMessageBody::voiceBody(picturePath, QStringLiteral("v.amr"), 5), identity);

        // Fetches the cell anew on each call, because the table may rebuild its rows as messages
        // arrive. A missing cell stays null through the cast.
        auto rowCell = [&](int row) { return static_cast<ChatListCell *>(tab->tableView()->cellForRow({0, row})); };
        // All conditions are polled together, with the null check ahead of the cell's use. 李四
        // wrote last and so stands in row 0 with his 4 messages; the customer service's row
        // follows.
        ASSERT_TRUE(waitUntil([&] {
            return tab->dataSource().size() == 2 && rowCell(0) && rowCell(0)->unreadCount() == 4
                   && rowCell(0)->textLabel()->text() == QStringLiteral("李四");
        }, 10000));
        EXPECT_EQ(rowCell(0)->unreadLabel()->text(), QStringLiteral("4"));
        // The row's second line describes the newest message, which is the voice one.
        EXPECT_EQ(rowCell(0)->detailLabel()->text(), StringTable::text(QStringLiteral("message.voice1")));
        EXPECT_EQ(rowCell(1)->textLabel()->text(), QStringLiteral("在线客服"));
        // The badge adds up both conversations: 4 from 李四 and 1 from the customer service.
        EXPECT_EQ(main->chatListVC()->tabBarItem()->badgeValue().value_or(QString()), QStringLiteral("5"));
        closePresented(main->navigationController());
        shoot(window, QStringLiteral("2_list"));

        // "李" finds the one conversation with 李四.
        window->activateWindow();
        // A click gives a text field the keyboard focus only in an active window, and the search
        // starts from that field.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 1000));
        // The click comes before the text, as a person would do it; the search must be active by
        // the time its results are awaited.
        QTest::mouseClick(tab->searchBar()->textField(), Qt::LeftButton);
        tab->searchBar()->textField()->setText(QStringLiteral("李"));
        EXPECT_TRUE(tab->searchController()->isActive());
        // One of the two listed conversations remains. The match is by the shown name, since "李"
        // does not occur in the chatter "1025".
        ASSERT_TRUE(waitUntil([&] { return tab->searchResults().size() == 1; }));
        EXPECT_EQ(tab->searchResults().first().chatter, QStringLiteral("1025"));
        closePresented(main->navigationController());
        shoot(window, QStringLiteral("3_search"));
        EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
    }
}

TEST_F(ChatListWalkTest, TheSampleRobotGreetsAndAnswersAMenuTap)
{
    // Seeded before the app starts and 张三 logs in, so the robot's greeting is already waiting for
    // him.
    LocalImSeed::seedSampleData(*service);
    AppDelegate delegate;
    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions());
    MainViewController *main = delegate.mainController();
    ChatListViewController *tab = nullptr;
    logInFromTheTab(delegate, &tab);
    if (HasFatalFailure())
        return;
    // An empty list gives a default robot here rather than a crash; its empty nickname then fails
    // the assertion.
    const ImRobot robot = service->robots().value(0);
    ASSERT_FALSE(robot.nickname.isEmpty());

    // The robot's welcome waited for 张三: its conversation is listed, digested by the menu's title.
    int row = -1;
    // The row stays -1 until the robot's conversation is listed. Its place is looked up, not
    // assumed, because the seeded data may list others.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < tab->dataSource().size(); ++i) {
            if (tab->dataSource().at(i).chatter == robot.username)
                row = i;
        }
        return row >= 0;
    }, 5000));
    auto *cell = static_cast<ChatListCell *>(tab->tableView()->cellForRow({0, row}));
    ASSERT_NE(cell, nullptr);
    // Copied out of the list, so it stays valid if the list is rebuilt later.
    const ImMessage welcome = *tab->dataSource().at(row).latestMessage;
    EXPECT_EQ(cell->detailLabel()->text(), RobotManager::menuOfExtension(welcome.ext).title);
    closePresented(main->navigationController());
    shoot(delegate.window(), QStringLiteral("robot_1_list"));

    // Calls the table's selection handler directly instead of clicking. A robot's row must open
    // the robot's own kind of chat screen, which the cast checks.
    tab->didSelectRow(tab->tableView(), {0, row});
    auto *chat = dynamic_cast<RobotChatViewController *>(main->navigationController()->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->title(), robot.nickname);
    // The menu is expected in row 1, although the welcome is message 0: rows and messages are
    // numbered separately. The wait's result is not used; the assertion on the cell below decides.
    waitUntil([&] { return dynamic_cast<IMRotbotChatViewCell *>(chat->tableView()->cellForRow({0, 1})) != nullptr; });
    auto *menuCell = dynamic_cast<IMRotbotChatViewCell *>(chat->tableView()->cellForRow({0, 1}));
    ASSERT_NE(menuCell, nullptr);
    auto *bubble = dynamic_cast<IMRobotChatTextBubbleView *>(menuCell->bubbleView());
    ASSERT_NE(bubble, nullptr);
    // A copy of the menu's runs: where each choice starts tells where to tap, and its text is what
    // the sent message must say.
    const QList<TextRun> runs = bubble->textLabel()->runs();
    ASSERT_GE(runs.size(), 2);
    closePresented(main->navigationController());
    shoot(delegate.window(), QStringLiteral("robot_2_chat"));

    // Tapping the second choice sends its text; the robot answers with its menu again.
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, pointOfCharacter(*bubble, runs.at(1).start));
    // Waits for at least 2 messages, not exactly 2, because the robot's answer may already be in.
    // The tapped choice is at index 1 either way.
    ASSERT_TRUE(waitUntil([&] { return chat->messages().size() >= 2; }, 5000));
    EXPECT_EQ(chat->messages().at(1).bodies.first().text, runs.at(1).text);
    // The sent choice has to carry the robot mark as well as the right text.
    EXPECT_EQ(chat->messages().at(1).ext.value(MessageExtKeys::robotMessage()), QVariant(true));
    // Welcome, choice and answer make 3. Checking the sender makes sure that the last one is the
    // robot's and not a second copy of the choice.
    ASSERT_TRUE(waitUntil([&] { return chat->messages().size() == 3 && chat->messages().last().from == robot.username; },
                          5000));
    // The answer's row is in sight (the list scrolls to it).
    waitUntil([&] {
        // With no rows the last index would be -1, so the count is tested first. A cell exists
        // there only once the row is in sight, and the screenshot below needs it.
        const int rows = chat->tableView()->numberOfRows(0);
        return rows > 0 && chat->tableView()->cellForRow({0, rows - 1}) != nullptr;
    });
    closePresented(main->navigationController());
    shoot(delegate.window(), QStringLiteral("robot_3_answer"));
    EXPECT_TRUE(alerts->shown().empty()) << alerts->messages().join('|').toStdString();
}
