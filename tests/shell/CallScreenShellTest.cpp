// The root controller with the built call screen: it presents the screen for incoming and
// outgoing calls and listens to the call manager again once the screen has closed.
#include "tests/shell/ShellFixture.h"

#include "chat/CallViewController.h"
#include "chat/ChatScreens.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"

namespace {

// Unlike the tests that use a placeholder for the call, these click the real screen's buttons and
// read its labels.
class CallScreenShellTest : public ShellFixture
{
protected:
    // The manual timers go in before the base set-up, so that whatever it starts already takes its
    // time from them.
    void SetUp() override
    {
        // The call timer moves only when the test advances it.
        Timers::install(timers);
        ShellFixture::SetUp();
        ChatScreens::registerCallScreens();
        // Keeps the text of the first body of each call record, so the tests can check both the
        // wording and that just one was written.
        NotificationCenter::defaultCenter().addObserver(&m_observer, QStringLiteral("insertCallMessage"),
                                                        [this](const Notification &n) {
                                                            records.append(n.object.value<ImMessage>().bodies.value(0).text);
                                                        });
    }
    // The timers are taken out last, after the base tear-down, as objects it destroys may still
    // use them.
    void TearDown() override
    {
        ScreenRegistry::remove(QStringLiteral("CallViewController"));
        ShellFixture::TearDown();
        Timers::install(nullptr);
    }

    // Waits for the real call screen. After a timeout the cast gives null, so callers must assert
    // the result before using it.
    CallViewController *callScreen()
    {
        waitUntil([&] { return dynamic_cast<CallViewController *>(main()->presentedViewController()) != nullptr; });
        return dynamic_cast<CallViewController *>(main()->presentedViewController());
    }
    // Closing and listening again may finish at different moments, so one wait covers both.
    bool closedAndListening()
    {
        return waitUntil([&] { return main()->presentedViewController() == nullptr && main()->isListeningForCalls(); });
    }

    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    QStringList records;

private:
    QObject m_observer;
};

TEST_F(CallScreenShellTest, IncomingCallIsAnsweredAndHungUpOnTheCallScreen)
{
    logIn();
    RecordingListener &peerEvents = world.listenerOf(peer());
    ImError error;
    peer().makeCall("12", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    CallViewController *screen = callScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isIncoming());
    EXPECT_EQ(screen->chatter(), QStringLiteral("34"));
    EXPECT_FALSE(main()->isListeningForCalls());

    screen->answerButton()->click();
    ASSERT_TRUE(waitUntil([&] { return peerEvents.count(QStringLiteral("call:6")) == 1; }));
    // The hang-up button shows that the answered call has reached the screen. Advancing the timers
    // before that could miss the start of the call timer.
    ASSERT_TRUE(waitUntil([&] { return screen->hangupButton()->isVisibleTo(screen); }));
    // 3000 ms of manual time must read as "00:03", however long the test really takes.
    timers->advance(3000);
    EXPECT_EQ(screen->timeLabel()->text(), QStringLiteral("00:03"));
    screen->hangupButton()->click();
    ASSERT_TRUE(closedAndListening());
    EXPECT_EQ(peerEvents.callReasons.last(), ImCallEndReason::HangupByUser);
    EXPECT_EQ(records, QStringList{StringTable::text(QStringLiteral("call.over"))});

    // Listening again: the next call opens a screen of its own.
    peer().makeCall("12", ImCallType::Voice, 50, &error);
    ASSERT_FALSE(error);
    EXPECT_NE(callScreen(), nullptr);
}

TEST_F(CallScreenShellTest, OutgoingVideoCallRejectedByThePartnerClosesTheScreen)
{
    logIn();
    RecordingListener &peerEvents = world.listenerOf(peer());
    NotificationCenter::defaultCenter().post("callOutWithChatter", QVariantMap{{"chatter", "34"}, {"type", 1}});
    CallViewController *screen = callScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isIncoming());
    EXPECT_TRUE(screen->isVideo());
    EXPECT_EQ(screen->statusLabel()->text(), StringTable::text(QStringLiteral("call.connecting")));

    // The peer needs the session id from its own event to reject the call, so that event must have
    // arrived first.
    ASSERT_TRUE(waitUntil([&] { return peerEvents.count(QStringLiteral("call:5")) == 1; }));
    // endCall() returns an error, which is false on success.
    ASSERT_FALSE(peer().endCall(peerEvents.calls.last().sessionId, ImCallEndReason::Reject));
    ASSERT_TRUE(closedAndListening());
    EXPECT_EQ(records, QStringList{StringTable::text(QStringLiteral("call.rejected"))});
}

} // namespace
