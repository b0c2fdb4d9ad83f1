// The sample data of the app's own service: groups, chat rooms and robots.
#include "im/local/LocalImSeed.h"
#include "tests/im/ImTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the sample data that LocalImSeed puts into the embedded service and how the service's
// robots answer. Seeding works on the service itself; its result is read back from there or
// through the messages a logged-in client receives. The sample robot's tests seed first, log in,
// take the greeting from the offline messages, and then send and wait for one more received
// message. Its answers carry a menu in the message's ext map, which choiceOf unpacks.
TEST(ImSeedTest, FirstStartGetsTheGroupAndTwoRoomsOnce)
{
    ImWorld world;
    LocalImSeed::seedSampleData(*world.service);
    // The second call stands for a later start on the same data: the counts below must stay at one
    // group and two rooms.
    LocalImSeed::seedSampleData(*world.service);
    EXPECT_EQ(world.service->groupCount(), 1);
    EXPECT_EQ(world.service->chatrooms().size(), 2);
    // Asking for a plain member rather than the owner shows that the membership was stored as
    // well.
    const QList<ImGroup> groups = world.service->groupsOf(QStringLiteral("2001"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].subject, QStringLiteral("展会交流群"));
    EXPECT_EQ(groups[0].owner, QStringLiteral("1024"));
    EXPECT_EQ(groups[0].occupants, (QStringList{"1024", "1025", "2001"}));
    EXPECT_EQ(groups[0].setting.style, ImGroupStyle::PrivateOnlyOwnerInvite);
    EXPECT_EQ(groups[0].setting.maxUsersCount, 200);
}

namespace {
// Goes down two nested maps, from msgtype to choice. A missing key or a value of another type
// gives an empty map at each step, so a message without a menu yields an empty result. With
// {"msgtype": {"choice": {"title": "T", "list": ["A"]}}} it returns the map holding title and
// list.
QVariantMap choiceOf(const ImMessage &message)
{
    return message.ext.value("msgtype").toMap().value("choice").toMap();
}
} // namespace

TEST(ImSeedTest, TheSampleRobotGreetsOnceAndAnswersAnyTextWithItsMenu)
{
    ImWorld world;
    // The seeded users are greeted while still offline; the greeting waits for them.
    ASSERT_EQ(LocalImSeed::seedRobots(*world.service, LocalImSeed::robotFixturePath()), 1);
    const QList<ImRobot> robots = world.service->robots();
    ASSERT_EQ(robots.size(), 1);
    EXPECT_FALSE(robots[0].nickname.isEmpty());
    // The name is read back from the service, so the test does not depend on what the fixture
    // calls its robot.
    const QString robot = robots[0].username;

    LocalImClient &zhang = world.user("1024");
    RecordingListener &events = world.listenerOf(zhang);
    ASSERT_TRUE(waitUntil([&] { return events.offline.size() == 1; }));
    const ImMessage welcome = events.offline[0];
    EXPECT_EQ(welcome.from, robot);
    EXPECT_TRUE(welcome.ext.value("im_robot_message").toBool());
    const QStringList choices = choiceOf(welcome).value("list").toStringList();
    ASSERT_FALSE(choices.isEmpty());

    // A later start registers the answers again but does not greet a second time.
    EXPECT_EQ(LocalImSeed::seedRobots(*world.service, LocalImSeed::robotFixturePath()), 1);
    // One text from the robot's own menu, then one outside it. The comparison after the loop
    // relies on this order.
    const QStringList said{choices.first(), "随便问问"};
    for (const QString &text : said) {
        // Answers pile up in received, so each round waits for one more than it found: 0 to 1,
        // then 1 to 2. Without this, last() could still be the previous answer.
        const int before = int(events.received.size());
        zhang.sendMessage(ImMessage::make(robot, ImConversationType::Chat, ImMessageBody::textBody(text),
                                          {{"im_robot_message", true}}));
        ASSERT_TRUE(waitUntil([&] { return events.received.size() == before + 1; })) << text.toStdString();
        const ImMessage answer = events.received.last();
        EXPECT_EQ(answer.from, robot);
        EXPECT_EQ(choiceOf(answer).value("list").toStringList(), choices);
        // The heading is carried twice, in the menu and as the text body, and both must agree.
        EXPECT_EQ(choiceOf(answer).value("title").toString(), answer.bodies.first().text);
    }
    // A choice the robot knows is answered under its own heading, anything else under the menu's.
    const QList<ImMessage> &got = events.received;
    // With two answers, index 0 belongs to the menu choice and index 1 to the free text.
    EXPECT_NE(choiceOf(got[got.size() - 2]).value("title"), choiceOf(got.last()).value("title"));
    EXPECT_EQ(events.offline.size(), 1);
}

TEST(ImSeedTest, TheSampleRobotAnswersVoicePictureAndLocationWithItsMenu)
{
    ImWorld world;
    ASSERT_EQ(LocalImSeed::seedRobots(*world.service, LocalImSeed::robotFixturePath()), 1);
    const QString robot = world.service->robots().first().username;
    LocalImClient &zhang = world.user("1024");
    RecordingListener &events = world.listenerOf(zhang);
    ASSERT_TRUE(waitUntil([&] { return events.offline.size() == 1; }));
    const QStringList choices = choiceOf(events.offline[0]).value("list").toStringList();

    // The voice and picture bodies need files to send; the robot's answer is checked without
    // regard to what they contain.
    const QList<ImMessageBody> bodies{ImMessageBody::voiceBody(world.writeImage("v.amr", 4, 4), "v.amr", 3),
                                      ImMessageBody::imageBody(world.writeImage("p.png", 8, 8), "p.png"),
                                      ImMessageBody::locationBody(31.2, 121.5, QStringLiteral("上海市浦东新区"))};
    for (const ImMessageBody &body : bodies) {
        const int before = int(events.received.size());
        zhang.sendMessage(ImMessage::make(robot, ImConversationType::Chat, body, {{"im_robot_message", true}}));
        ASSERT_TRUE(waitUntil([&] { return events.received.size() == before + 1; })) << int(body.type);
        const ImMessage answer = events.received.last();
        EXPECT_EQ(answer.from, robot);
        // Whatever kind was sent, the answer is a single text body with the same menu as the
        // greeting.
        ASSERT_EQ(answer.bodies.size(), 1);
        EXPECT_EQ(answer.bodies.first().type, ImBodyType::Text);
        EXPECT_FALSE(answer.bodies.first().text.isEmpty());
        EXPECT_EQ(choiceOf(answer).value("list").toStringList(), choices);
    }
}

TEST(ImSeedTest, AnEchoRobotAnswersTextOnly)
{
    ImWorld world;
    // Without an answer function the robot sends back the text it was given.
    world.service->registerRobot(QStringLiteral("echo_robot"), QStringLiteral("回声"));
    LocalImClient &zhang = world.user("1024");
    RecordingListener &events = world.listenerOf(zhang);
    // The location goes first, so an answer to it would be expected ahead of the text's echo and
    // would spoil the count of one.
    zhang.sendMessage(ImMessage::make(QStringLiteral("echo_robot"), ImConversationType::Chat,
                                      ImMessageBody::locationBody(31.2, 121.5, QStringLiteral("上海")), {}));
    zhang.sendMessage(ImMessage::make(QStringLiteral("echo_robot"), ImConversationType::Chat,
                                      ImMessageBody::textBody(QStringLiteral("你好")), {}));
    ASSERT_TRUE(waitUntil([&] { return !events.received.isEmpty(); }));
    ASSERT_EQ(events.received.size(), 1) << "the location gets no empty echo";
    EXPECT_EQ(events.received[0].bodies.first().text, QStringLiteral("你好"));
}

TEST(ImSeedTest, BrokenRobotFixturesSeedNothing)
{
    ImWorld world;
    QTemporaryDir dir;
    // In turn: no JSON at all, a user name with a space and an exclamation mark, a robot without a
    // menu, and a menu list holding only a number and an empty string.
    const QList<QByteArray> fixtures{
        "not json",
        R"({"robots": [{"username": "bad name!", "menu": {"list": ["A"]}}]})",
        R"({"robots": [{"username": "menuless"}]})",
        R"({"robots": [{"username": "robot9", "menu": {"list": [1, ""]}}]})",
    };
    for (const QByteArray &text : fixtures) {
        QFile file(dir.filePath("robots.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing writes the text out before seedRobots opens the same path.
        file.close();
        EXPECT_EQ(LocalImSeed::seedRobots(*world.service, file.fileName()), 0) << text.toStdString();
    }
    EXPECT_EQ(LocalImSeed::seedRobots(*world.service, dir.filePath("missing.json")), 0);
    // A result of 0 alone would not show whether a robot was registered before its entry was
    // refused.
    EXPECT_TRUE(world.service->robots().isEmpty());
}
