// Call signalling between two devices on the private Prosody: answer and hang-up, a
// declined call, and the caller's time-out on a manual clock.
#include <gtest/gtest.h>

#include "XmppWorld.h"

namespace {

bool waitForCall(RecordingListener &l, ImCallStatus status, int count = 1)
{
    return waitUntil([&] {
        return std::count_if(l.calls.cbegin(), l.calls.cend(), [&](const ImCallSession &s) { return s.status == status; }) >= count;
    });
}

} // namespace

TEST(XmppImCalls, ProposeProceedRejectRetractFinish)
{
    REQUIRE_XMPP_SERVER();
    ManualImClock clock;
    world.clock = &clock;
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    // Answered, then hung up by the caller.
    ImError error;
    const ImCallSession call = a.callManager().makeCall(bob, ImCallType::Video, 30, &error);
    ASSERT_FALSE(error.isError());
    ASSERT_TRUE(waitForCall(lb, ImCallStatus::Connected));
    const ImCallSession incoming = lb.calls.last();
    EXPECT_EQ(incoming.sessionId, call.sessionId);
    EXPECT_EQ(incoming.remoteUsername, alice);
    EXPECT_TRUE(incoming.isIncoming);
    EXPECT_EQ(incoming.type, ImCallType::Video);
    ASSERT_FALSE(b.callManager().answerCall(call.sessionId).isError());
    ASSERT_TRUE(waitForCall(la, ImCallStatus::Accepted));
    ASSERT_FALSE(a.callManager().endCall(call.sessionId, ImCallEndReason::HangupByUser).isError());
    ASSERT_TRUE(waitForCall(lb, ImCallStatus::Disconnected));
    EXPECT_EQ(lb.callReasons.last(), ImCallEndReason::HangupByUser);
    EXPECT_FALSE(b.callManager().callSession(call.sessionId).has_value());

    // Declined as busy by the callee (its own end counts as its second hang-up).
    const ImCallSession busy = a.callManager().makeCall(bob, ImCallType::Voice, 30, &error);
    ASSERT_TRUE(waitForCall(lb, ImCallStatus::Connected, 2));
    ASSERT_FALSE(b.callManager().endCall(busy.sessionId, ImCallEndReason::Busy).isError());
    ASSERT_TRUE(waitForCall(la, ImCallStatus::Disconnected, 2));
    EXPECT_EQ(la.callReasons.last(), ImCallEndReason::Busy);

    // Not answered in time: the caller gives up and the callee's ringing stops.
    const ImCallSession unanswered = a.callManager().makeCall(bob, ImCallType::Voice, 20, &error);
    ASSERT_TRUE(waitForCall(lb, ImCallStatus::Connected, 3));
    clock.advance(19000);
    drainEvents();
    EXPECT_TRUE(a.callManager().callSession(unanswered.sessionId).has_value());
    clock.advance(1000);
    ASSERT_TRUE(waitForCall(lb, ImCallStatus::Disconnected, 3));
    EXPECT_EQ(lb.callReasons.last(), ImCallEndReason::NoResponse);
    ASSERT_TRUE(waitForCall(la, ImCallStatus::Disconnected, 3));
    EXPECT_EQ(la.callReasons.last(), ImCallEndReason::NoResponse);
    EXPECT_FALSE(a.callManager().callSession(unanswered.sessionId).has_value());
}
