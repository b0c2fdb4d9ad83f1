// Buddies and call signalling between users, on every backend.
#include <gtest/gtest.h>

#include "tests/im/ImTestSupport.h"

namespace {

// The references initialise in declaration order, so a and b have to stay above the call managers
// and listeners that are looked up through them. GoogleTest builds a new fixture for each test,
// and both persons exist before the body runs.
class ImBuddiesCallsTest : public ImBackendTest
{
protected:
    ImChatManager &a = world.person("4001");
    ImChatManager &b = world.person("4002");
    ImCallManager &aCalls = world.callsOf(a);
    ImCallManager &bCalls = world.callsOf(b);
    RecordingListener &aEvents = world.listenerOf(a);
    RecordingListener &bEvents = world.listenerOf(b);
    const QString alice = world.id("4001");
    const QString bob = world.id("4002");
};
IM_BACKEND_TEST_SUITE(ImBuddiesCallsTest);

TEST_P(ImBuddiesCallsTest, BuddyRequestsAndAnswers)
{
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.addBuddy(bob, "交换名片", done); }));
    // The request travels by itself, so bob may answer only once his listener has recorded it. The
    // recorded text joins the requester's id and the message.
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("buddyRequest:" + alice + ":交换名片") == 1; }));
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { b.acceptBuddyRequest(alice, done); }));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("acceptedBy:" + bob) == 1; }));
    ASSERT_EQ(a.buddyList().size(), 1);
    EXPECT_EQ(a.buddyList()[0].username, bob);
    // The accepting side's list follows its own answer (over XMPP by the server's roster push,
    // which may come after the requester heard the answer).
    ASSERT_TRUE(waitUntil([&] { return b.buddyList().size() == 1; }, ImWorld::kWaitMs));
    EXPECT_EQ(b.buddyList()[0].username, alice);

    // A second answer to the same request is refused: there is none left.
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { b.acceptBuddyRequest(alice, done); }));
    ImChatManager &c = world.person("4003");
    const QString carol = world.id("4003");
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { c.addBuddy(alice, "", done); }));
    // With an empty message the recorded event ends in the bare colon after carol's id.
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("buddyRequest:" + carol + ":") == 1; }));
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.rejectBuddyRequest(carol, "no", done); }));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(c).count("rejectedBy:" + alice) == 1; }));
}

TEST_P(ImBuddiesCallsTest, VoiceCallGoesThroughRingingAcceptedAndEnded)
{
    ImError error;
    const ImCallSession session = aCalls.makeCall(bob, ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    EXPECT_EQ(session.status, ImCallStatus::Connecting);

    // Waiting first also guarantees that the calls list has an entry for last() to return.
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));
    const ImCallSession incoming = bEvents.calls.last();
    EXPECT_TRUE(incoming.isIncoming);
    EXPECT_EQ(incoming.remoteUsername, alice);
    EXPECT_EQ(incoming.sessionId, session.sessionId);
    // The double negative demands an error: isError() == false would be true on success, and that
    // is what must not hold.
    EXPECT_FALSE(aCalls.answerCall(session.sessionId).isError() == false); // only the callee answers

    ASSERT_FALSE(bCalls.answerCall(incoming.sessionId));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:6") == 1 && bEvents.count("call:6") == 1; }));
    ASSERT_FALSE(bCalls.markCallSession(incoming.sessionId, true));
    // The session is looked up again because incoming is a copy taken while the call was arriving
    // and does not show the mute.
    EXPECT_TRUE(bCalls.callSession(incoming.sessionId)->isMuted);

    ASSERT_FALSE(aCalls.endCall(session.sessionId, ImCallEndReason::HangupByUser));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1 && bEvents.count("call:0") == 1; }));
    EXPECT_EQ(bEvents.callReasons.last(), ImCallEndReason::HangupByUser);
    // Comparing the whole filtered lists proves the order and that no state was reported twice: 5
    // as the call comes up, 6 after the answer, 0 after the end.
    EXPECT_EQ(aEvents.events.filter("call:"), (QStringList{"call:5", "call:6", "call:0"}));
    EXPECT_EQ(bEvents.events.filter("call:"), (QStringList{"call:5", "call:6", "call:0"}));
    EXPECT_FALSE(bCalls.callSession(incoming.sessionId));
    // The ended session is forgotten, so ending it again reports CallNotFound. For an empty id any
    // error will do.
    EXPECT_TRUE(aCalls.endCall(session.sessionId, ImCallEndReason::HangupByUser).is(ImErrorCode::CallNotFound));
    EXPECT_TRUE(aCalls.endCall("", ImCallEndReason::HangupByUser));
    if (world.service) {
        EXPECT_EQ(world.clock.pendingTimers(), 0); // no time-out left behind
    }
}

TEST_P(ImBuddiesCallsTest, RejectedAndBusyCalls)
{
    ImError error;
    const ImCallSession first = aCalls.makeCall(bob, ImCallType::Voice, 50, &error);
    // Bob has to be ringing before carol calls, or her call could be the one that reaches him
    // first. He never answers, so an unanswered call already makes him busy.
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("call:5") == 1; }));
    ImChatManager &c = world.person("4003");
    // Calling a busy user is no error at once; the refusal arrives later as an end event with the
    // reason Busy.
    world.callsOf(c).makeCall(bob, ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    RecordingListener &cEvents = world.listenerOf(c);
    ASSERT_TRUE(waitUntil([&] { return cEvents.count("call:0") == 1; }));
    EXPECT_EQ(cEvents.callReasons.last(), ImCallEndReason::Busy);

    // Carol's refused call must leave the first one intact: bob can still reject it by its id, and
    // alice hears Reject.
    ASSERT_FALSE(bCalls.endCall(first.sessionId, ImCallEndReason::Reject));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("call:0") == 1; }));
    EXPECT_EQ(aEvents.callReasons.last(), ImCallEndReason::Reject);
}

} // namespace
