// Chat rooms (made by the service), robots and call time-outs (the manual clock) of the
// embedded service.
#include <gtest/gtest.h>

#include "tests/im/ImTestSupport.h"

namespace {

// Puts two logged-in clients of the embedded service through room membership, robot answers and
// unanswered calls, and checks both the returned errors and the events each client's listener
// recorded. The constructor creates room1 for every test, so each starts with a room that neither
// user has joined. Reports arrive asynchronously: a test acts, waits for the recorded event and
// then reads the lists. Call time-outs follow the manual clock, so a call runs out when a test
// advances it, not through real time.
class ImRoomsCallsTest : public ::testing::Test
{
protected:
    ImRoomsCallsTest()
    {
        ImChatroom room;
        room.chatroomId = "room1";
        room.subject = "Hall A";
        room.maxOccupantsCount = 100;
        world.service->createChatroom(room);
    }
    ImError join(LocalImClient &client, const QString &roomId)
    {
        return ImWorld::await<ImChatroom>([&](auto done) { client.joinChatroom(roomId, done); }).second;
    }

    // Members are initialised in this order: the world has to exist before its users, and the
    // users before their listeners are looked up.
    ImWorld world;
    LocalImClient &a = world.user("4001");
    LocalImClient &b = world.user("4002");
    RecordingListener &aEvents = world.listenerOf(a);
    RecordingListener &bEvents = world.listenerOf(b);
};

TEST_F(ImRoomsCallsTest, SecondJoinOfAChatRoomGives1041)
{
    EXPECT_FALSE(join(a, "room1"));
    EXPECT_TRUE(join(a, "room1").is(ImErrorCode::ChatroomAlreadyJoined));
    EXPECT_TRUE(join(a, "nowhere").is(ImErrorCode::ChatroomNotFound));
    EXPECT_EQ(a.chatroom("room1").subject, "Hall A");

    // The fault is used up by one join: b gets the error without being in the room, and its next
    // attempt succeeds.
    world.service->injectFault(ImFault::JoinChatroom, ImErrorCode::ChatroomAlreadyJoined);
    EXPECT_TRUE(join(b, "room1").is(ImErrorCode::ChatroomAlreadyJoined));
    EXPECT_FALSE(join(b, "room1"));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("roomJoined:room1:4002") == 1; }));

    auto [occupants, error] = ImWorld::await<ImOccupantPage>(
        [&](auto done) { b.fetchChatroomOccupants("room1", "", -1, done); });
    EXPECT_EQ(occupants.occupants, (QStringList{"4001", "4002"}));
}

TEST_F(ImRoomsCallsTest, RoomMessagesReachMembersAndKicksCarryTheirReason)
{
    ASSERT_FALSE(join(a, "room1"));
    // The refusal comes through the report for sent messages, not as a return value. Successful
    // sends add an entry to sendErrors too, so the refusal stays at index 0.
    b.sendMessage(ImMessage::make("room1", ImConversationType::ChatRoom, ImMessageBody::textBody("outsider")));
    ASSERT_TRUE(waitUntil([&] { return bEvents.sendErrors.size() == 1; }));
    EXPECT_TRUE(bEvents.sendErrors[0].is(ImErrorCode::NotMember));

    ASSERT_FALSE(join(b, "room1"));
    b.sendMessage(ImMessage::make("room1", ImConversationType::ChatRoom, ImMessageBody::textBody("hello hall")));
    ASSERT_TRUE(waitUntil([&] { return aEvents.received.size() == 1; }));
    // In a room message the conversation is the room, and the sender is found in groupSenderName.
    EXPECT_EQ(aEvents.received[0].conversationChatter, "room1");
    EXPECT_EQ(aEvents.received[0].groupSenderName, "4002");

    world.service->kickFromChatroom("room1", "4002");
    // The last number is the leave reason: 1 for a kick, 2 when the room is destroyed.
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("kicked:room1:1") == 1; }));
    world.service->destroyChatroom("room1");
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("kicked:room1:2") == 1; }));

    auto [rooms, error] = ImWorld::await<ImChatroomPage>([&](auto done) { a.fetchChatrooms("", -1, done); });
    EXPECT_TRUE(rooms.chatrooms.isEmpty());
}

TEST_F(ImRoomsCallsTest, RobotAnswersInItsConversation)
{
    world.service->registerRobot("robot01", "小助手", [](const QString &text) { return "答: " + text; });
    auto [robots, error] = ImWorld::await<QList<ImRobot>>([&](auto done) { a.fetchRobots(done); });
    ASSERT_EQ(robots.size(), 1);
    EXPECT_EQ(robots[0].nickname, "小助手");

    a.sendMessage(ImMessage::make("robot01", ImConversationType::Chat, ImMessageBody::textBody("展会时间"),
                                  {{"im_robot_message", true}}));
    ASSERT_TRUE(waitUntil([&] { return aEvents.received.size() == 1; }));
    EXPECT_EQ(aEvents.received[0].from, "robot01");
    EXPECT_EQ(aEvents.received[0].bodies.first().text, "答: 展会时间");
    // The bound is one millisecond past the manual clock, so the question and the answer, stamped
    // with the current time, both lie before it.
    EXPECT_EQ(a.loadMessages("robot01", world.clock.nowMs() + 1, 20).size(), 2);
}

TEST_F(ImRoomsCallsTest, UnansweredCallEndsAtFiftySeconds)
{
    ImError error;
    const ImCallSession session = a.makeCall("4002", ImCallType::Video, 50, &error);
    ASSERT_FALSE(error);
    // The number is the session status. Waiting for it makes sure the call has reached b before
    // the clock moves.
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));

    // The limit of 50 seconds is 50000 ms, so 49999 leaves one to go. Draining the events gives an
    // early end the chance to show up.
    world.clock.advance(49999);
    drainEvents();
    EXPECT_EQ(aEvents.count("call:0"), 0);
    world.clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1 && bEvents.count("call:0") == 1; }));
    EXPECT_EQ(aEvents.callReasons.last(), ImCallEndReason::NoResponse);
    EXPECT_TRUE(b.answerCall(session.sessionId).is(ImErrorCode::CallNotFound));
}

TEST_F(ImRoomsCallsTest, CallToAnOfflineUserAlsoEndsAtTheTimeOut)
{
    LocalImClient &c = world.user("4003");
    ASSERT_FALSE(ImWorld::logoff(c));
    ImError error;
    a.makeCall("4003", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    world.clock.advance(50000);
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1; }));
    // The whole list is compared, so a status reported before the end would fail here.
    EXPECT_EQ(aEvents.events.filter("call:"), QStringList{"call:0"});
    EXPECT_TRUE(world.listenerOf(c).events.filter("call:").isEmpty());

    a.makeCall("nobody", ImCallType::Voice, 50, &error);
    EXPECT_TRUE(error.is(ImErrorCode::UserNotFound));
}

} // namespace
