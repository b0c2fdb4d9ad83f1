// Chat rooms, buddies, robots and calls of the embedded service.
#include <gtest/gtest.h>

#include "tests/im/ImTestSupport.h"

namespace {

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
    b.sendMessage(ImMessage::make("room1", ImConversationType::ChatRoom, ImMessageBody::textBody("outsider")));
    ASSERT_TRUE(waitUntil([&] { return bEvents.sendErrors.size() == 1; }));
    EXPECT_TRUE(bEvents.sendErrors[0].is(ImErrorCode::NotMember));

    ASSERT_FALSE(join(b, "room1"));
    b.sendMessage(ImMessage::make("room1", ImConversationType::ChatRoom, ImMessageBody::textBody("hello hall")));
    ASSERT_TRUE(waitUntil([&] { return aEvents.received.size() == 1; }));
    EXPECT_EQ(aEvents.received[0].conversationChatter, "room1");
    EXPECT_EQ(aEvents.received[0].groupSenderName, "4002");

    world.service->kickFromChatroom("room1", "4002");
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("kicked:room1:1") == 1; }));
    world.service->destroyChatroom("room1");
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("kicked:room1:2") == 1; }));

    auto [rooms, error] = ImWorld::await<ImChatroomPage>([&](auto done) { a.fetchChatrooms("", -1, done); });
    EXPECT_TRUE(rooms.chatrooms.isEmpty());
}

TEST_F(ImRoomsCallsTest, BuddyRequestsAndAnswers)
{
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.addBuddy("4002", "交换名片", done); }));
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("buddyRequest:4001:交换名片") == 1; }));
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { b.acceptBuddyRequest("4001", done); }));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("acceptedBy:4002") == 1; }));
    ASSERT_EQ(a.buddyList().size(), 1);
    EXPECT_EQ(a.buddyList()[0].username, "4002");
    EXPECT_EQ(b.buddyList()[0].username, "4001");

    // A second answer to the same request is refused: there is none left.
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { b.acceptBuddyRequest("4001", done); }));
    LocalImClient &c = world.user("4003");
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { c.addBuddy("4001", "", done); }));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("buddyRequest:4003:") == 1; }));
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.rejectBuddyRequest("4003", "no", done); }));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(c).count("rejectedBy:4001") == 1; }));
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
    EXPECT_EQ(a.loadMessages("robot01", world.clock.nowMs() + 1, 20).size(), 2);
}

TEST_F(ImRoomsCallsTest, VoiceCallGoesThroughRingingAcceptedAndEnded)
{
    ImError error;
    const ImCallSession session = a.makeCall("4002", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    EXPECT_EQ(session.status, ImCallStatus::Connecting);

    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));
    const ImCallSession incoming = bEvents.calls.last();
    EXPECT_TRUE(incoming.isIncoming);
    EXPECT_EQ(incoming.remoteUsername, "4001");
    EXPECT_EQ(incoming.sessionId, session.sessionId);
    EXPECT_FALSE(a.answerCall(session.sessionId).isError() == false); // only the callee answers

    ASSERT_FALSE(b.answerCall(incoming.sessionId));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:6") == 1 && bEvents.count("call:6") == 1; }));
    ASSERT_FALSE(b.markCallSession(incoming.sessionId, true));
    EXPECT_TRUE(b.callSession(incoming.sessionId)->isMuted);

    ASSERT_FALSE(a.endCall(session.sessionId, ImCallEndReason::HangupByUser));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1 && bEvents.count("call:0") == 1; }));
    EXPECT_EQ(bEvents.callReasons.last(), ImCallEndReason::HangupByUser);
    EXPECT_EQ(aEvents.events.filter("call:"), (QStringList{"call:5", "call:6", "call:0"}));
    EXPECT_EQ(bEvents.events.filter("call:"), (QStringList{"call:5", "call:6", "call:0"}));
    EXPECT_FALSE(b.callSession(incoming.sessionId));
    EXPECT_TRUE(a.endCall(session.sessionId, ImCallEndReason::HangupByUser).is(ImErrorCode::CallNotFound));
    EXPECT_TRUE(a.endCall("", ImCallEndReason::HangupByUser));
    EXPECT_EQ(world.clock.pendingTimers(), 0);
}

TEST_F(ImRoomsCallsTest, UnansweredCallEndsAtFiftySeconds)
{
    ImError error;
    const ImCallSession session = a.makeCall("4002", ImCallType::Video, 50, &error);
    ASSERT_FALSE(error);
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));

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
    EXPECT_EQ(aEvents.events.filter("call:"), QStringList{"call:0"});
    EXPECT_TRUE(world.listenerOf(c).events.filter("call:").isEmpty());

    a.makeCall("nobody", ImCallType::Voice, 50, &error);
    EXPECT_TRUE(error.is(ImErrorCode::UserNotFound));
}

TEST_F(ImRoomsCallsTest, RejectedAndBusyCalls)
{
    ImError error;
    const ImCallSession first = a.makeCall("4002", ImCallType::Voice, 50, &error);
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));
    LocalImClient &c = world.user("4003");
    c.makeCall("4002", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    RecordingListener &cEvents = world.listenerOf(c);
    ASSERT_TRUE(waitUntil([&] { return cEvents.count("call:0") == 1; }));
    EXPECT_EQ(cEvents.callReasons.last(), ImCallEndReason::Busy);

    ASSERT_FALSE(b.endCall(first.sessionId, ImCallEndReason::Reject));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1; }));
    EXPECT_EQ(aEvents.callReasons.last(), ImCallEndReason::Reject);
}

} // namespace
