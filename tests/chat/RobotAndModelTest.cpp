// The robot registry and the row model built from IM messages.
#include "chat/Emoji.h"
#include "chat/MessageExtKeys.h"
#include "chat/MessageModel.h"
#include "chat/MessageModelManager.h"
#include "chat/RobotManager.h"

#include "ChatTestSupport.h"

namespace {
// The title is a QVariant so that an invalid one leaves the title key out altogether, which is a
// different input from an empty title. The menu nests as msgtype, then choice, then title and
// list, while the robot flag sits beside msgtype at the top level.
QVariantMap menuExt(const QVariant &title, const QVariantList &items, bool robotKey = true)
{
    QVariantMap choice{{MessageExtKeys::choiceList(), items}};
    if (title.isValid())
        choice.insert(MessageExtKeys::choiceTitle(), title);
    QVariantMap ext{{MessageExtKeys::msgtype(), QVariantMap{{MessageExtKeys::choice(), choice}}}};
    // Without the flag the key is absent, not false, so the "no robot key" case checks for a
    // missing entry.
    if (robotKey)
        ext.insert(MessageExtKeys::robotMessage(), true);
    return ext;
}

// The message is addressed to 1024, the account these tests log in as, and the sender is set
// afterwards because make() is not given one.
ImMessage messageFrom(const QString &from, const QVariantMap &ext)
{
    ImMessage message = ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat,
                                        ImMessageBody::textBody(QStringLiteral("menu")), ext);
    message.from = from;
    return message;
}
} // namespace

class RobotAndModelTest : public ChatFixture
{
};

TEST_F(RobotAndModelTest, RegistryFillsFromTheClientsListAndIgnoresCase)
{
    // The mixed-case name is looked up below as ROBOT01 and robot01, so neither the registered nor
    // the queried spelling may matter. The second robot has no nickname, which exercises the
    // fallback to the user name.
    world.service->registerRobot(QStringLiteral("Robot01"), QStringLiteral("小助手"));
    world.service->registerRobot(QStringLiteral("robot02"), QString());
    // A fresh login gives the client its robot list.
    ImWorld::logoff(*app);
    ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("1024"), QStringLiteral("1024-pw")).isError());
    // This manager is a fresh object and nothing is added to it by hand, so the lookups below can
    // only succeed through the list held by the chat manager that the callback returns.
    RobotManager robots([this]() -> ImChatManager & { return chat(); });
    EXPECT_TRUE(robots.isRobotWithUsername(QStringLiteral("ROBOT01")));
    EXPECT_TRUE(robots.isRobotWithUsername(QStringLiteral("robot02")));
    EXPECT_FALSE(robots.isRobotWithUsername(QStringLiteral("1025")));
    EXPECT_FALSE(robots.isRobotWithUsername(QString()));
    EXPECT_EQ(robots.getRobotNickWithUsername(QStringLiteral("robot01")), QStringLiteral("小助手"));
    // The user name comes back both for a robot with an empty nickname and for a name that is no
    // robot, so callers always get something to show.
    EXPECT_EQ(robots.getRobotNickWithUsername(QStringLiteral("robot02")), QStringLiteral("robot02"));
    EXPECT_EQ(robots.getRobotNickWithUsername(QStringLiteral("1025")), QStringLiteral("1025"));
    robots.addRobotsToMemory({}); // an empty list keeps the registry
    EXPECT_TRUE(robots.isRobotWithUsername(QStringLiteral("robot01")));
}

TEST_F(RobotAndModelTest, MenuNeedsTheRobotKeyAChoiceAndARobotSender)
{
    RobotManager robots([this]() -> ImChatManager & { return chat(); });
    // Here the registry is filled directly, so the test needs no new login to know the robot.
    robots.addRobotsToMemory({ImRobot{QStringLiteral("robot01"), QStringLiteral("小助手")}});
    const ImMessage menu = messageFrom(QStringLiteral("robot01"), menuExt(QStringLiteral("Choose"), {"A", "B"}));
    EXPECT_TRUE(robots.isRobotMenuMessage(menu));
    // The content is the title and the choices joined by line breaks, so "Choose" with A and B
    // gives three lines. The digest is the title alone.
    EXPECT_EQ(robots.getRobotMenuMessageContent(menu), QStringLiteral("Choose\nA\nB"));
    EXPECT_EQ(robots.getRobotMenuMessageDigest(menu), QStringLiteral("Choose"));

    struct Case
    {
        const char *what;
        ImMessage message;
    };
    // Each row breaks one condition of a menu and keeps the others, so a failure points at a
    // single check. The last row puts a string where a map is expected, which has to read as no
    // menu.
    const Case plain[] = {
        {"no robot key", messageFrom(QStringLiteral("robot01"), menuExt(QStringLiteral("Choose"), {"A"}, false))},
        {"sender is no robot", messageFrom(QStringLiteral("1025"), menuExt(QStringLiteral("Choose"), {"A"}))},
        {"no choice", messageFrom(QStringLiteral("robot01"), {{MessageExtKeys::robotMessage(), true},
                                                              {MessageExtKeys::msgtype(), QVariantMap{}}})},
        {"msgtype is text", messageFrom(QStringLiteral("robot01"), {{MessageExtKeys::robotMessage(), true},
                                                                    {MessageExtKeys::msgtype(), "choice"}})},
    };
    for (const Case &c : plain) {
        // EXPECT with the row's label lets the remaining rows run and names the one that failed.
        EXPECT_FALSE(robots.isRobotMenuMessage(c.message)) << c.what;
        EXPECT_EQ(robots.getRobotMenuMessageDigest(c.message), QString()) << c.what;
        EXPECT_EQ(robots.getRobotMenuMessageContent(c.message), QString()) << c.what;
    }
    // No title counts as an empty one; no choices leave the title alone.
    EXPECT_EQ(robots.getRobotMenuMessageContent(messageFrom(QStringLiteral("robot01"), menuExt({}, {"A"}))),
              QStringLiteral("\nA"));
    // With an empty list no line break follows the title, whereas the missing title above still
    // leaves its break in front of "A".
    EXPECT_EQ(robots.getRobotMenuMessageContent(messageFrom(QStringLiteral("robot01"), menuExt("T", {}))),
              QStringLiteral("T"));
}

TEST_F(RobotAndModelTest, SenderSideFollowsTheConversationType)
{
    ImMessage single = ImMessage::make(QStringLiteral("1025"), ImConversationType::Chat,
                                       ImMessageBody::textBody(QStringLiteral("[(D)] ok")));
    // In a single chat the from field decides the side: 1024 is the logged-in account, so the
    // message counts as its own.
    single.from = QStringLiteral("1024");
    MessageModel model = MessageModelManager::modelWithMessage(single, chat());
    EXPECT_TRUE(model.isSender);
    EXPECT_EQ(model.username, QStringLiteral("1024"));
    // The code "[(D)]" becomes the single emoji U+1F44D and the text after it is kept, including
    // the space.
    EXPECT_EQ(model.content, Emoji::emojiWithCode(0x1F44D) + QStringLiteral(" ok"));

    // In a group the group sender decides, even for a message that came from the server.
    ImMessage group = ImMessage::make(QStringLiteral("g1"), ImConversationType::GroupChat,
                                      ImMessageBody::textBody(QStringLiteral("hi")));
    // The from field holds the group's id here, so it cannot tell who wrote the message; only
    // groupSenderName can.
    group.from = QStringLiteral("g1");
    group.groupSenderName = QStringLiteral("1024");
    model = MessageModelManager::modelWithMessage(group, chat());
    EXPECT_TRUE(model.isSender);
    EXPECT_EQ(model.messageType, 1);
    // Nothing but the group sender changes, so the flipped side must come from that field.
    group.groupSenderName = QStringLiteral("1025");
    EXPECT_FALSE(MessageModelManager::modelWithMessage(group, chat()).isSender);

    // A command has nothing to display: the "1" in its body must not turn up as content.
    ImMessage command = ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat,
                                        ImMessageBody::commandBody(QStringLiteral("1")));
    command.from = QStringLiteral("1025");
    model = MessageModelManager::modelWithMessage(command, chat());
    EXPECT_EQ(model.type, 6);
    EXPECT_TRUE(model.content.isEmpty());
    EXPECT_TRUE(model.localPath.isEmpty());
}

TEST_F(RobotAndModelTest, PicturesAndVoiceFromReceivedMessages)
{
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    // The file really measures 400 by 300, which is the size the model has to report further down.
    const QString picture = world.writeImage(QStringLiteral("p.png"), 400, 300);
    sendFrom(lisi, ImMessageBody::imageBody(picture, QStringLiteral("p.png")));
    // The length of 4 is passed in with the body, so the file does not have to hold real audio.
    sendFrom(lisi, ImMessageBody::voiceBody(world.writeImage(QStringLiteral("v.amr")), QStringLiteral("v.amr"), 4));
    // The largest possible time as the upper bound makes the load start from the newest message.
    // The result runs from oldest to newest, so the picture is at 0 and the voice message at 1.
    const QList<ImMessage> messages = chat().loadMessages(QStringLiteral("1025"), std::numeric_limits<qint64>::max(), 20);
    ASSERT_EQ(messages.size(), 2);

    const MessageModel image = MessageModelManager::modelWithMessage(messages.at(0), chat());
    EXPECT_FALSE(image.isSender);
    EXPECT_EQ(image.type, 2);
    EXPECT_TRUE(image.image.isNull()); // a received picture has no own image
    EXPECT_EQ(image.size, QSizeF(400, 300));

    // A voice message without any extension is stored as not played.
    ASSERT_TRUE(messages.at(1).ext.isEmpty());
    // Building the model also writes to the store: it saves isPlayed as false. The check for an
    // empty extension therefore has to come first, and the message is read again by its id
    // afterwards, because the loaded copy does not show the change.
    const MessageModel voice = MessageModelManager::modelWithMessage(messages.at(1), chat());
    EXPECT_EQ(voice.time, 4);
    EXPECT_FALSE(voice.isPlayed);
    const auto stored = chat().message(messages.at(1).messageId);
    ASSERT_TRUE(stored.has_value());
    // Comparing the whole map shows that the flag is the only entry added.
    EXPECT_EQ(stored->ext, (QVariantMap{{MessageExtKeys::isPlayed(), false}}));

    // One whose extension lacks the flag keeps its extension and reads as not played.
    ImMessage other = messages.at(1);
    // This changes a local copy only; the stored message keeps the extension checked above.
    other.ext = {{MessageExtKeys::userInfo(), QStringLiteral("1025|李四|")}};
    EXPECT_FALSE(MessageModelManager::modelWithMessage(other, chat()).isPlayed);
    other.ext.insert(MessageExtKeys::isPlayed(), true);
    EXPECT_TRUE(MessageModelManager::modelWithMessage(other, chat()).isPlayed);
}
