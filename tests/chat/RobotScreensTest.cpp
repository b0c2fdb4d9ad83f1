// Robot chats and the robot list over the embedded IM service.
#include <QLabel>

#include "chat/BaseTableViewCell.h"
#include "chat/ChatListViewController.h"
#include "chat/ChatViewController.h"
#include "chat/IMRobotChatTextBubbleView.h"
#include "chat/IMRotbotChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotChatViewController.h"
#include "chat/RobotListViewController.h"
#include "chat/RobotManager.h"
#include "chat/XHMessageTextView.h"
#include "core/net/SessionKeys.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "support/TestUtil.h"

#include "ChatTestSupport.h"

namespace {
const QString kRobot = QStringLiteral("robot01");

// The flag and a title are always present here, so every reply built with this counts as a menu
// when it comes from a registered robot.
QVariantMap menuExt(const QString &title, const QStringList &items)
{
    return {{MessageExtKeys::robotMessage(), true},
            {MessageExtKeys::msgtype(),
             QVariantMap{{MessageExtKeys::choice(),
                          QVariantMap{{MessageExtKeys::choiceTitle(), title}, {MessageExtKeys::choiceList(), items}}}}}};
}
} // namespace

class RobotScreensTest : public ChatFixture
{
protected:
    void SetUp() override
    {
        // The defaults are redirected to a fresh file before the base fixture starts, so nothing
        // set up there reads values left by another test.
        UserDefaults::useFile(freshDefaultsFile());
        ChatFixture::SetUp();
        UserDefaults &defaults = UserDefaults::standard();
        // The id, name and avatar are the parts of the user info attached to sent messages,
        // expected below as "1024|张三|upload/avatar/1024.png".
        defaults.setValue(SessionKeys::kLoginUserId, 1024);
        defaults.setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三"));
        defaults.setValue(SessionKeys::kLoginUserAvatar, QStringLiteral("upload/avatar/1024.png"));
        PhoneScreen::setSize(320, 568);
        // Answers every text with the same menu, headed by what it was told.
        world.service->registerRobot(kRobot, QStringLiteral("展会小助手"), [](const QString &text) {
            // The menu title repeats the question, so a test can tell which text was answered:
            // "你好" comes back headed "您问的是：你好".
            return LocalRobotReply(text, menuExt(QStringLiteral("您问的是：") + text, {"展会时间", "展馆交通"}));
        });
        // Registering with the service makes the robot answer; this entry makes the client
        // recognise it as a robot without a new login.
        RobotManager::sharedInstance().addRobotsToMemory({ImRobot{kRobot, QStringLiteral("展会小助手")}});
        root = new ViewController;
        nav = std::make_unique<NavigationController>(root);
        nav->resize(320, 568);
        nav->show();
    }
    void TearDown() override
    {
        // The screens go first, while the chat client they use still exists; the base fixture is
        // taken down last.
        nav.reset();
        ImagePicker::reset();
        ChatFixture::TearDown();
    }

    // The screen is created by name through the registry, which may choose another class than the
    // one asked for, so callers check the result with dynamic_cast. The conversation type 0 is a
    // single chat. Queued events are run before returning, so the screen has settled.
    ViewController *push(const QString &name, const QString &chatter, const QString &title = {})
    {
        ViewController *screen = ScreenRegistry::push(
            root, name, {{QStringLiteral("chatter"), chatter}, {QStringLiteral("conversationType"), 0},
                         {QStringLiteral("title"), title}},
            false);
        drainEvents();
        return screen;
    }

    QList<ImMessage> stored(const QString &chatter)
    {
        // The bound lies one millisecond past the current time so that a message stamped in this
        // very millisecond is still below it.
        return chat().loadMessages(chatter, QDateTime::currentMSecsSinceEpoch() + 1, 100);
    }

    // Leaves out the robot's replies, so tests can count what was sent without depending on how
    // many answers have arrived. It reads the store on each call and can therefore be polled from
    // waitUntil.
    QList<ImMessage> sentBy1024(const QString &chatter)
    {
        QList<ImMessage> mine;
        for (const ImMessage &message : stored(chatter)) {
            if (message.from == QStringLiteral("1024"))
                mine << message;
        }
        return mine;
    }

    // A plain pointer to the bottom screen, handed to nav in SetUp and used by push() as the
    // starting point; it must not be used once nav is reset.
    ViewController *root = nullptr;
    std::unique_ptr<NavigationController> nav;
};

TEST_F(RobotScreensTest, EveryKindSentFromARobotChatIsMarkedForTheRobot)
{
    auto *screen = dynamic_cast<RobotChatViewController *>(push("RobotChatViewController", kRobot, "展会小助手"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("展会小助手"));
    EXPECT_EQ(screen->conversationType(), ImConversationType::Chat);

    screen->chatToolBar()->inputTextView()->setPlainText(QStringLiteral("你好"));
    screen->chatToolBar()->sendCurrentText();
    // The replacement picker answers at once with a small blue picture instead of waiting for a
    // user. It has to be in place before the photo action below asks for one.
    ImagePicker::picker() = [](ViewController *, ImagePicker::Source, ImagePicker::Picked picked) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        picked(image);
    };
    screen->moreViewPhotoAction(screen->moreView());
    screen->sendAudioMessage(ImMessageBody::voiceBody(world.writeImage(QStringLiteral("v.amr")), "v.amr", 3));
    screen->sendVideoMessage(ImMessageBody::videoBody(world.writeImage(QStringLiteral("v.mp4")), "v.mp4", 3));
    screen->sendLocationLatitude(31.23042, 121.4737, QStringLiteral("上海"));
    // Sending completes later, so the test waits until all five messages are in the store before
    // looking at them.
    ASSERT_TRUE(waitUntil([&] { return sentBy1024(kRobot).size() == 5; }));

    QList<ImBodyType> kinds;
    for (const ImMessage &message : sentBy1024(kRobot)) {
        kinds << message.bodies.first().type;
        EXPECT_EQ(message.ext.value(MessageExtKeys::robotMessage()), QVariant(true));
        EXPECT_EQ(message.ext.value(MessageExtKeys::userInfo()).toString(),
                  QStringLiteral("1024|张三|upload/avatar/1024.png"));
    }
    // The kinds are sorted because the order in which the five reach the store is not what is
    // tested. The expected list must therefore follow the order of the enum values, not the order
    // of sending.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (QList<ImBodyType>{ImBodyType::Text, ImBodyType::Image, ImBodyType::Video,
                                        ImBodyType::Location, ImBodyType::Voice}));
    // The five and the robot's answer to the text.
    EXPECT_TRUE(waitUntil([&] { return screen->messages().size() == 6; }));
}

TEST_F(RobotScreensTest, TheRobotsMenuShowsInRobotCellsAndATapSendsTheChoice)
{
    auto *screen = dynamic_cast<RobotChatViewController *>(push("RobotChatViewController", kRobot, "展会小助手"));
    ASSERT_TRUE(screen);
    screen->sendTextMessage(QStringLiteral("你好"));
    // Two messages are the question and the robot's answer; only after the second is there a menu
    // to look at.
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 2; }));
    drainEvents();
    EXPECT_EQ(screen->messages().last().from, kRobot);

    // Table rows follow dataSource, so the last row is counted from there and not from messages().
    // Scrolling to it comes before asking for its cell, so that the row is on screen.
    const IndexPath last{0, int(screen->dataSource().size()) - 1};
    screen->tableView()->scrollToRow(last);
    drainEvents();
    auto *cell = dynamic_cast<IMRotbotChatViewCell *>(screen->tableView()->cellForRow(last));
    ASSERT_TRUE(cell);
    auto *bubble = dynamic_cast<IMRobotChatTextBubbleView *>(cell->bubbleView());
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->textLabel()->text(), QStringLiteral("您问的是：你好\n展会时间\n展馆交通"));
    const QList<TextRun> runs = bubble->textLabel()->runs();
    // Only the two choices are tappable runs; the title line is not one. The check also guards the
    // access to the second run below.
    ASSERT_EQ(runs.size(), 2);
    shoot(nav.get(), QStringLiteral("robot_chat_menu"));

    // The title takes 7 characters and a line break, the first choice 4 and another break, so the
    // second choice begins at character 13. Tapping there must send 展馆交通 and not its neighbour.
    tap(bubble, pointOfCharacter(*bubble, runs.at(1).start));
    // The count covers the user's side only: the first question and the tapped choice.
    ASSERT_TRUE(waitUntil([&] { return sentBy1024(kRobot).size() == 2; }));
    const ImMessage choice = sentBy1024(kRobot).last();
    EXPECT_EQ(choice.bodies.first().text, QStringLiteral("展馆交通"));
    EXPECT_EQ(choice.ext.value(MessageExtKeys::robotMessage()), QVariant(true));
    // The choice is answered like any other text, which makes question, answer, choice and second
    // answer.
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 4; }));
}

TEST_F(RobotScreensTest, OnlyRegisteredRobotsGetTheRobotChat)
{
    world.user(QStringLiteral("1025"));
    // The robot screen is requested by name for someone who is not registered as a robot. The
    // registry has to give a working ordinary chat, neither a robot chat nor nothing.
    ViewController *plain = push("RobotChatViewController", QStringLiteral("1025"), "李四");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(dynamic_cast<RobotChatViewController *>(plain));
    auto *chatScreen = dynamic_cast<ChatViewController *>(plain);
    ASSERT_TRUE(chatScreen);
    EXPECT_EQ(chatScreen->title(), QStringLiteral("李四"));
    chatScreen->sendTextMessage(QStringLiteral("不是机器人"));
    ASSERT_TRUE(waitUntil([&] { return sentBy1024(QStringLiteral("1025")).size() == 1; }));
    const QVariantMap ext = sentBy1024(QStringLiteral("1025")).first().ext;
    // The missing flag is what keeps this message from being marked for a robot, while the
    // sender's user info is attached in either kind of chat.
    EXPECT_FALSE(ext.contains(MessageExtKeys::robotMessage()));
    EXPECT_TRUE(ext.contains(MessageExtKeys::userInfo()));

    // Letter case does not matter for a registered robot.
    EXPECT_TRUE(dynamic_cast<RobotChatViewController *>(push("RobotChatViewController", "ROBOT01")));
}

TEST_F(RobotScreensTest, RobotListShowsNamesFallsBackToTheCacheAndOpensChats)
{
    QList<ImCompletion<QList<ImRobot>>> pending;
    QList<ImRobot> cached;
    // The first function only stores the completion, so the test decides when and how each fetch
    // ends. The second reads the local list by reference, so assigning to cached later changes
    // what the screen finds. Both refer to locals and may run only while this test body does.
    RobotListViewController::Source source{[&](ImCompletion<QList<ImRobot>> done) { pending << done; },
                                           [&] { return cached; }};
    auto *list = new RobotListViewController(source);
    nav->pushViewController(list, false);
    drainEvents();
    EXPECT_EQ(list->title(), StringTable::text(QStringLiteral("title.robotlist")));
    // Showing the screen must start exactly one fetch, and the progress display stays up until its
    // completion is called.
    ASSERT_EQ(pending.size(), 1);
    ASSERT_TRUE(list->HUD());
    EXPECT_EQ(list->HUD()->labelText(), StringTable::text(QStringLiteral("loadData")));

    const ImRobot named{kRobot, QStringLiteral("展会小助手")};
    const ImRobot unnamed{QStringLiteral("robot02"), QString()};
    // An empty error means success. The call runs the completion right here, after which the
    // screen holds both robots.
    pending.takeFirst()({named, unnamed}, {});
    drainEvents();
    EXPECT_FALSE(list->HUD() && list->HUD()->isShowing());
    ASSERT_EQ(list->dataSource().size(), 2);
    // SetUp registered only robot01, so the screen itself must have passed the fetched robots on
    // to the shared registry.
    EXPECT_TRUE(RobotManager::sharedInstance().isRobotWithUsername(QStringLiteral("robot02")));
    const QStringList shown{QStringLiteral("展会小助手"), QStringLiteral("robot02")};
    for (int row = 0; row < 2; ++row) {
        auto *cell = dynamic_cast<BaseTableViewCell *>(list->tableView()->cellForRow({0, row}));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->height(), 50);
        EXPECT_EQ(cell->textLabel()->text(), shown.at(row));
        EXPECT_EQ(cell->imageView()->image(), Resources::image(QStringLiteral("chatListCellHead")));
    }
    // The display stops counting as showing before it has necessarily left the screen, so the test
    // waits until it is no longer visible before taking the picture.
    EXPECT_TRUE(waitUntil([&] { return !list->HUD() || !list->HUD()->isVisible(); }));
    shoot(nav.get(), QStringLiteral("robot_list"));

    // A failed fetch without a cached list keeps what is shown; with one, shows that.
    list->reloadDataSource();
    // The cache is still empty at this point, so the failure must leave the two rows from the
    // first fetch alone.
    pending.takeFirst()({}, ImError(ImErrorCode::ServerNotReachable));
    EXPECT_EQ(list->dataSource().size(), 2);
    cached = {ImRobot{QStringLiteral("robot03"), QStringLiteral("缓存的机器人")}};
    list->reloadDataSource();
    pending.takeFirst()({}, ImError(ImErrorCode::ServerNotReachable));
    drainEvents();
    // The cached list replaces the earlier rows and is not added to them: one row remains, not
    // three.
    ASSERT_EQ(list->dataSource().size(), 1);
    EXPECT_EQ(list->tableView()->numberOfRows(0), 1);
    EXPECT_FALSE(list->HUD() && list->HUD()->isShowing());

    // A robot without a nickname opens titled by its user name.
    pending.clear();
    list->reloadDataSource();
    // The fetch succeeds, so its single robot takes row 0 even though the cache still holds
    // robot03.
    pending.takeFirst()({unnamed}, {});
    list->didSelectRow(list->tableView(), {0, 0});
    drainEvents();
    auto *robotChat = dynamic_cast<RobotChatViewController *>(nav->topViewController());
    ASSERT_TRUE(robotChat);
    EXPECT_EQ(robotChat->chatter(), QStringLiteral("robot02"));
    EXPECT_EQ(robotChat->title(), QStringLiteral("robot02"));
}

TEST_F(RobotScreensTest, TheConversationListOpensARobotsChatUnderItsNickname)
{
    // The robot speaks first here, so the conversation exists without the user having sent
    // anything.
    world.service->robotSays(kRobot, QStringLiteral("1024"),
                             LocalRobotReply(QStringLiteral("欢迎"), menuExt(QStringLiteral("欢迎"), {"展会时间"})));
    // The unread count shows that the message has reached the client. Opening the list earlier
    // could find no conversation to show.
    ASSERT_TRUE(waitUntil([&] { return unreadOf(kRobot) == 1; }));
    auto *list = new ChatListViewController;
    nav->pushViewController(list, false);
    drainEvents();
    // The row is searched for by user name instead of assumed, and -1 stands for not found; the
    // check after the loop stops the test before such a row is selected.
    int row = -1;
    for (int i = 0; i < list->dataSource().size(); ++i) {
        if (list->dataSource().at(i).chatter == kRobot)
            row = i;
    }
    ASSERT_GE(row, 0);
    list->didSelectRow(list->tableView(), {0, row});
    drainEvents();
    auto *robotChat = dynamic_cast<RobotChatViewController *>(nav->topViewController());
    ASSERT_TRUE(robotChat);
    // The title is the nickname held by the registry, not the user name robot01 that the
    // conversation carries as its chatter.
    EXPECT_EQ(robotChat->title(), QStringLiteral("展会小助手"));
    ASSERT_EQ(robotChat->messages().size(), 1);
    // The extension has passed through the service and the store by now and must still be
    // recognised as a menu. The size check above makes sure there is a first message to ask about.
    EXPECT_TRUE(RobotManager::sharedInstance().isRobotMenuMessage(robotChat->messages().first()));
}
