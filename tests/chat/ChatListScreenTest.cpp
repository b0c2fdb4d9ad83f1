// The messages tab: both faces, rows, the network header, delete, search and opening chats.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "chat/ChatListCell.h"
#include "chat/ChatListViewController.h"
#include "chat/ChatViewController.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlaceholderViewController.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "core/util/RealtimeSearchUtil.h"
#include "core/store/TableStore.h"

#include "ChatTestSupport.h"

// Each test runs the real list screen inside a navigation controller, fills the chat world through
// the fixture, and then drives the screen by its own methods. Incoming messages are followed by an
// explicit refreshDataSource(), so the checks do not depend on when the screen would reload by
// itself.
class ChatListScreenTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        // The fixture comes first because the screen works on its chat state. The screen size is
        // set before the controller is built, since positions such as the register button's are
        // calculated from the width of 320.
        ChatFixture::SetUp();
        PhoneScreen::setSize(320, 568);
        list = new ChatListViewController;
        nav = std::make_unique<NavigationController>(list);
        nav->resize(320, 568);
    }
    void TearDown() override
    {
        // The screens are destroyed before the fixture is taken down, so none of them outlives the
        // chat state it works on. `list` must not be used after this line.
        nav.reset();
        ChatFixture::TearDown();
    }

    void show()
    {
        nav->show();
        // Layout and queued signals are handled in the event loop, so they are run here before a
        // test looks at the widgets.
        drainEvents();
    }

    // 李四 sends four messages with his identity; the customer service one.
    void receiveSampleMessages()
    {
        addMiniUser(1025, QStringLiteral("李四"), QStringLiteral("upload/avatar/1025.png"));
        // The service writes first and 李四 afterwards, which puts 1025 in row 0 and the service in
        // row 1. The last message from 1025 is the voice one and decides the digest, and its four
        // messages make up the badge.
        LocalImClient &service = world.user(QStringLiteral("1"));
        sendFrom(service, ImMessageBody::textBody(QStringLiteral("欢迎")));
        LocalImClient &lisi = world.user(QStringLiteral("1025"));
        const QVariantMap ext{{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|upload/avatar/1025.png")}};
        sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("你好[(D)]")), ext);
        sendFrom(lisi, ImMessageBody::imageBody(world.writeImage(QStringLiteral("p.png"), 400, 300), "p.png"), ext);
        sendFrom(lisi, ImMessageBody::locationBody(31.2, 121.5, QStringLiteral("上海国际会展中心")), ext);
        sendFrom(lisi, ImMessageBody::voiceBody(world.writeImage(QStringLiteral("v.amr")), "v.amr", 3), ext);
    }

    // The cell can be null for a row that is not on screen, and the cast keeps it null. Callers
    // that are not sure of the row check it first.
    ChatListCell *rowCell(int row) { return static_cast<ChatListCell *>(list->tableView()->cellForRow({0, row})); }

    ChatListViewController *list = nullptr;
    std::unique_ptr<NavigationController> nav;
};

TEST_F(ChatListScreenTest, LoggedOutFaceOpensRegistrationAndLogin)
{
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    show();
    // The face is chosen from the login flag at this call, so the flag has to be set before it.
    list->checkAndSetupSubviews();
    EXPECT_FALSE(list->isLoggedInFace());
    QStringList texts;
    // isVisibleTo(list) asks whether a label would show if the list did. Labels belonging to a
    // hidden face are left out that way, whatever the state of the window.
    for (QLabel *label : list->findChildren<QLabel *>())
        if (label->isVisibleTo(list))
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("登录后别人给你发送的消息将会显示在这里。")));

    // These are QPointers because the switch to the other face may delete the buttons. They then
    // turn null, and the check near the end accepts a deleted button as well as a hidden one.
    QPointer<QPushButton> registerButton, loginButton;
    for (QPushButton *button : list->findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(list))
            continue;
        if (button->text() == QStringLiteral("注册"))
            registerButton = button;
        if (button->text() == QStringLiteral("登录"))
            loginButton = button;
    }
    ASSERT_TRUE(registerButton && loginButton);
    // The top edge depends on the width: 0.57 * 320 + 110 is 292.4, cut to 292.
    EXPECT_EQ(registerButton->geometry(), QRect(60, int(0.57 * 320 + 110), 100, 50));
    registerButton->click();
    drainEvents();
    auto *verify = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(verify->screenName(), QStringLiteral("KIVVerifyPhoneNumberViewController"));
    EXPECT_EQ(verify->property("operationFlag").toInt(), 1);
    // The list has to be the top screen again before the second button is clicked, otherwise the
    // next check could find the registration screen.
    nav->popViewController(false);
    drainEvents();
    loginButton->click();
    drainEvents();
    auto *login = dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->screenName(), QStringLiteral("LoginViewController"));
    EXPECT_TRUE(login->properties().contains(QStringLiteral("previousVC")));

    // Logging in switches to the list; logging out back.
    nav->popViewController(false);
    // Changing the flag does not switch the face by itself. The call after it does.
    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    list->checkAndSetupSubviews();
    EXPECT_TRUE(list->isLoggedInFace());
    EXPECT_TRUE(registerButton.isNull() || !registerButton->isVisibleTo(list));
    EXPECT_TRUE(list->tableView()->isVisibleTo(list));
}

TEST_F(ChatListScreenTest, RowsShowNamesDigestsAndBadgesNewestFirst)
{
    receiveSampleMessages();
    show();
    list->refreshDataSource();
    // The test stops here if a row is missing, because the lines below index into the list.
    ASSERT_EQ(list->dataSource().size(), 2);
    EXPECT_EQ(list->dataSource().at(0).chatter, QStringLiteral("1025"));
    EXPECT_EQ(list->tableView()->rectForRow({0, 0}).height(), 60);

    ChatListCell *lisi = rowCell(0);
    ASSERT_NE(lisi, nullptr);
    EXPECT_EQ(lisi->textLabel()->text(), QStringLiteral("李四"));
    EXPECT_EQ(lisi->detailLabel()->text(), StringTable::text(QStringLiteral("message.voice1")));
    EXPECT_EQ(lisi->unreadLabel()->text(), QStringLiteral("4"));
    EXPECT_TRUE(lisi->unreadLabel()->isVisibleTo(lisi));
    EXPECT_EQ(lisi->unreadLabel()->font().pixelSize(), 13);
    // A QLabel left to itself guesses whether its text is rich text. Names come from other users,
    // so plain text keeps markup in a name from being rendered.
    EXPECT_EQ(lisi->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(lisi->timeLabel()->text().isEmpty());

    ChatListCell *service = rowCell(1);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->textLabel()->text(), QStringLiteral("在线客服"));
    EXPECT_EQ(service->detailLabel()->text(), QStringLiteral("欢迎"));

    // Reading the conversation hides the badge at the next refresh.
    chat().markAllMessagesAsRead(QStringLiteral("1025"));
    list->refreshDataSource();
    // The cell is fetched again because a refresh may hand out a different one for the same row.
    EXPECT_FALSE(rowCell(0)->unreadLabel()->isVisibleTo(rowCell(0)));
}

TEST_F(ChatListScreenTest, ARobotsRowShowsItsNicknameNotItsAccount)
{
    world.service->registerRobot(QStringLiteral("expo_helper"), QStringLiteral("展会小助手"));
    // The screen is not given a robot manager, so the nickname has to be in the shared one.
    RobotManager::sharedInstance().addRobotsToMemory({ImRobot{QStringLiteral("expo_helper"), QStringLiteral("展会小助手")}});
    // Sending a message to the robot creates the conversation. Its latest message is an outgoing
    // one here, and the row must still be named after the robot.
    chat().sendMessage(ImMessage::make(QStringLiteral("expo_helper"), ImConversationType::Chat,
                                       ImMessageBody::textBody(QStringLiteral("您好"))));
    drainEvents();
    show();
    list->refreshDataSource();
    ASSERT_EQ(list->dataSource().size(), 1);
    ASSERT_NE(rowCell(0), nullptr);
    EXPECT_EQ(rowCell(0)->textLabel()->text(), QStringLiteral("展会小助手"));
}

TEST_F(ChatListScreenTest, NetworkHeaderFollowsTheConnection)
{
    show();
    EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
    // The handler is called directly, so the connection itself stays up and only the screen's
    // reaction is tested.
    list->networkChanged(ImConnectionState::Disconnected);
    QWidget *header = list->tableView()->tableHeaderView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 44);
    EXPECT_TRUE(header->styleSheet().contains(QStringLiteral("rgba(255, 199, 199, 128)")));
    QStringList texts;
    for (QLabel *label : header->findChildren<QLabel *>())
        texts << label->text();
    // Comparing the whole list also proves that the header holds exactly one label.
    EXPECT_EQ(texts, QStringList{StringTable::text(QStringLiteral("network.disconnection"))});
    list->networkChanged(ImConnectionState::Connected);
    EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
    // isConnect() is a second way to the same header, so it must both show and remove it like
    // networkChanged().
    list->isConnect(false);
    EXPECT_NE(list->tableView()->tableHeaderView(), nullptr);
    list->isConnect(true);
    EXPECT_EQ(list->tableView()->tableHeaderView(), nullptr);
}

TEST_F(ChatListScreenTest, DeletingARowRemovesTheConversationAndItsMessages)
{
    receiveSampleMessages();
    show();
    list->refreshDataSource();
    // The limit of 20 is well above the four messages, so the empty result after the delete cannot
    // come from a short page.
    ASSERT_EQ(chat().loadMessages(QStringLiteral("1025"), std::numeric_limits<qint64>::max(), 20).size(), 4);
    ASSERT_TRUE(list->tableView()->showDeleteConfirmation({0, 0}));
    // confirmDelete() takes no row: it acts on the row whose confirmation was opened just before,
    // so the two calls belong together.
    list->tableView()->confirmDelete();
    drainEvents();
    ASSERT_EQ(list->dataSource().size(), 1);
    EXPECT_EQ(list->dataSource().first().chatter, QStringLiteral("1"));
    EXPECT_TRUE(chat().loadMessages(QStringLiteral("1025"), std::numeric_limits<qint64>::max(), 20).isEmpty());
    for (const ImConversation &c : chat().conversations())
        EXPECT_NE(c.chatter, QStringLiteral("1025"));

    // The service has moved up to row 0. Deleting the last conversation must leave an empty table.
    ASSERT_TRUE(list->tableView()->showDeleteConfirmation({0, 0}));
    list->tableView()->confirmDelete();
    drainEvents();
    EXPECT_TRUE(list->dataSource().isEmpty());
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
}

TEST_F(ChatListScreenTest, SearchAndRowsOpenTheChatByName)
{
    receiveSampleMessages();
    show();
    list->refreshDataSource();
    list->searchBar()->textField()->setFocus();
    list->searchTextDidChange(QStringLiteral("李"));
    // The search delivers its results later, so the test waits for them instead of reading them at
    // once.
    ASSERT_TRUE(waitUntil([&] { return !list->searchResults().isEmpty(); }));
    EXPECT_EQ(list->searchResults().size(), 1);
    EXPECT_EQ(list->searchController()->resultsSource(), QVariantList{QStringLiteral("1025")});
    // These are the texts that are searched. The service has no row in the user table here, so it
    // is found by its id "1" and not by the title its row shows.
    EXPECT_EQ(list->tempDataSource(), (QStringList{"李四", "1"}));

    // The index counts within the results, not within the full list. Choosing a result also ends
    // the search, which the empty field and the inactive controller below confirm.
    list->didSelectSearchResult(0);
    drainEvents();
    auto *chatScreen = dynamic_cast<ChatViewController *>(nav->topViewController());
    ASSERT_NE(chatScreen, nullptr);
    EXPECT_EQ(chatScreen->chatter(), QStringLiteral("1025"));
    EXPECT_EQ(chatScreen->conversationType(), ImConversationType::Chat);
    EXPECT_EQ(chatScreen->title(), QStringLiteral("李四"));
    EXPECT_TRUE(list->searchBar()->text().isEmpty());
    EXPECT_FALSE(list->searchController()->isActive());
    nav->popViewController(false);
    drainEvents();

    list->tableView()->tapRow({0, 1});
    drainEvents();
    chatScreen = dynamic_cast<ChatViewController *>(nav->topViewController());
    ASSERT_NE(chatScreen, nullptr);
    EXPECT_EQ(chatScreen->chatter(), QStringLiteral("1"));
    EXPECT_EQ(chatScreen->title(), QStringLiteral("在线客服"));
}

TEST_F(ChatListScreenTest, AReloadReadsTheNameTableOnceNotOncePerRow)
{
    // Twelve partners with names, more rows than the screen shows.
    for (int i = 0; i < 12; ++i) {
        // The partners write in ascending order, so the newest, 3012 with 联系人11, is in row 0 and
        // 3001 with 联系人0 is in row 11.
        addMiniUser(3001 + i, QStringLiteral("联系人%1").arg(i));
        sendFrom(world.user(QString::number(3001 + i)), ImMessageBody::textBody(QStringLiteral("你好")));
    }
    show();
    // The counter is shared by everything that reads this table, so only the difference between
    // two readings means anything.
    auto reads = [] { return TableStore::shared().readCount<UserMini4List>(); };
    quint64 before = reads();
    list->refreshDataSource();
    drainEvents();
    ASSERT_EQ(list->dataSource().size(), 12);
    // One read per row can only be told from one read in total if many rows are on screen.
    ASSERT_GE(list->tableView()->indexPathsForVisibleRows().size(), 8);
    EXPECT_EQ(rowCell(0)->textLabel()->text(), QStringLiteral("联系人11"));
    // At most one, not exactly one, because show() may already have loaded the names.
    EXPECT_LE(reads() - before, 1u);

    // Nothing changed: a reload reads nothing; scrolling down neither.
    before = reads();
    list->refreshDataSource();
    // Row 11 is built only when it scrolls into view, so its name has to come from the copy
    // already held.
    list->tableView()->scrollToRow({0, 11});
    drainEvents();
    EXPECT_EQ(rowCell(11)->textLabel()->text(), QStringLiteral("联系人0"));
    EXPECT_EQ(reads() - before, 0u);

    // A name changed: read once, shown at once.
    UserMini4List renamed;
    renamed.lId = 3012;
    renamed.name = QStringLiteral("新名字");
    ASSERT_TRUE(TableStore::shared().update(renamed));
    // Scrolling back happens before the counter is read, so the difference covers the refresh
    // alone.
    list->tableView()->scrollToRow({0, 0});
    before = reads();
    list->refreshDataSource();
    drainEvents();
    EXPECT_EQ(rowCell(0)->textLabel()->text(), QStringLiteral("新名字"));
    EXPECT_LE(reads() - before, 1u);

    // The search texts, its results and their rows come from the same copy.
    before = reads();
    list->searchTextDidChange(QStringLiteral("联系人"));
    // Eleven results, not twelve, because 3012 is now called 新名字 and no longer matches.
    ASSERT_TRUE(waitUntil([&] { return list->searchResults().size() == 11; }));
    drainEvents();
    EXPECT_EQ(reads() - before, 0u);
}
