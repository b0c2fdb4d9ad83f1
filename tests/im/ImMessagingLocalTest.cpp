// Messaging cases of the embedded service that need its controls: injected faults, the
// manual clock, messages handed to the service or the client directly.
#include <QJsonArray>

#include <gtest/gtest.h>

#include "im/ImChatManager.h"
#include "tests/im/ImTestSupport.h"

namespace {

// Puts the embedded service into situations that ordinary clients do not produce, using direct
// submission, a manual clock and injected faults. Most cases send from a to b, wait for the
// listeners to record the outcome, then compare it with what the client has stored. textTo builds
// the one-to-one text messages they send.
ImMessage textTo(const QString &to, const QString &text, const QVariantMap &ext = {})
{
    return ImMessage::make(to, ImConversationType::Chat, ImMessageBody::textBody(text), ext);
}

class ImMessagingLocalTest : public ::testing::Test
{
protected:
    ImWorld world;
    LocalImClient &a = world.user(QStringLiteral("1001"));
    LocalImClient &b = world.user(QStringLiteral("1002"));
    RecordingListener &aEvents = world.listenerOf(a);
    RecordingListener &bEvents = world.listenerOf(b);
};

TEST_F(ImMessagingLocalTest, ForgedMessageIdsNeverBecomeFileNames)
{
    // A message whose id could climb out of the folder is refused by the service.
    ImMessage forged = textTo("1002", "hi");
    forged.messageId = "../../evil";
    // The sender matches the submitting user, which leaves the id as the reason for the refusal.
    forged.from = "1001";
    EXPECT_TRUE(world.service->submitMessage("1001", forged).is(ImErrorCode::InvalidParameter));

    // And a client drops such an event even if one reached it.
    b.serviceEvent("message", {{"id", "../x"}, {"from", "1001"}, {"chatter", "1001"},
                               {"bodies", QJsonArray{QJsonObject{{"type", 1}, {"text", "t"}}}}});
    // Runs whatever is still queued, so that the empty lists mean a dropped event and not a late
    // one.
    drainEvents();
    EXPECT_TRUE(bEvents.received.isEmpty());
    EXPECT_TRUE(b.conversations().isEmpty());
}

TEST_F(ImMessagingLocalTest, ConversationPagesTwentyMessagesBeforeATime)
{
    QList<qint64> times;
    for (int i = 0; i < 45; ++i) {
        // Pages are cut by time, so each message gets a timestamp of its own; equal ones would
        // leave the page borders undefined.
        world.clock.advance(1000);
        times.append(a.sendMessage(textTo("1002", QString::number(i))).timestamp);
    }
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 45; }));

    // The given time is itself excluded, so the page is asked for from one millisecond past the
    // present to take in the newest message.
    QList<ImMessage> page = b.loadMessages("1001", world.clock.nowMs() + 1, 20);
    ASSERT_EQ(page.size(), 20);
    EXPECT_EQ(page.first().bodies.first().text, "25");
    EXPECT_EQ(page.last().bodies.first().text, "44");

    // The oldest message of one page is the bound of the next. As it is excluded, nothing repeats:
    // 25 to 44, then 5 to 24, then 0 to 4, then nothing.
    page = b.loadMessages("1001", page.first().timestamp, 20);
    ASSERT_EQ(page.size(), 20);
    EXPECT_EQ(page.first().bodies.first().text, "5");
    EXPECT_EQ(page.last().bodies.first().text, "24");

    page = b.loadMessages("1001", page.first().timestamp, 20);
    ASSERT_EQ(page.size(), 5);
    EXPECT_EQ(page.first().bodies.first().text, "0");
    EXPECT_TRUE(b.loadMessages("1001", page.first().timestamp, 20).isEmpty());

    // The sender pages its own copies the same way.
    EXPECT_EQ(a.loadMessages("1002", times[10], 20).size(), 10);
}

TEST_F(ImMessagingLocalTest, ForbiddenWordsFailTheMessageAndAResendDeliversIt)
{
    // The fault is used up by the first send; the resend below goes through without any reset.
    world.service->injectFault(ImFault::SendMessage, ImErrorCode::MessageForbiddenWords);
    const ImMessage sent = a.sendMessage(textTo("1002", "bad word"));
    ASSERT_TRUE(waitUntil([&] { return aEvents.count("failed:1014") == 1; }));
    EXPECT_EQ(aEvents.sent.last().deliveryState, ImDeliveryState::Failed);
    EXPECT_EQ(a.message(sent.messageId)->deliveryState, ImDeliveryState::Failed);

    // Resends the stored copy, which keeps its message id, so b receives it under the id of the
    // failed attempt.
    a.resendMessage(*a.message(sent.messageId));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));
    EXPECT_EQ(bEvents.received[0].messageId, sent.messageId);
    // The sent list gets an entry for each attempt, the failed one included, hence 2.
    ASSERT_TRUE(waitUntil([&] { return aEvents.sent.size() == 2; }));
    EXPECT_EQ(a.message(sent.messageId)->deliveryState, ImDeliveryState::Delivered);
}

TEST_F(ImMessagingLocalTest, FailedDownloadLeavesTheAttachmentPendingForAnotherTry)
{
    a.sendMessage(ImMessage::make("1002", ImConversationType::Chat,
                                  ImMessageBody::voiceBody(world.writeImage("v.amr", 4, 4), "v.amr", 3)));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));
    world.service->injectFault(ImFault::DownloadAttachment, ImErrorCode::AttachmentDownloadFailed);

    // On failure the callback still hands back the message along with the error, marked Failed and
    // without a local path.
    auto [failed, error] = ImWorld::await<ImMessage>(
        [&](auto done) { b.fetchMessageAttachment(bEvents.received[0], done); });
    EXPECT_TRUE(error.is(ImErrorCode::AttachmentDownloadFailed));
    EXPECT_EQ(failed.bodies.first().downloadStatus, ImDownloadStatus::Failed);
    EXPECT_TRUE(failed.bodies.first().localPath.isEmpty());

    // The retry starts from that failed copy, so a status of Failed must not keep the client from
    // fetching again.
    auto [fetched, retryError] = ImWorld::await<ImMessage>(
        [&](auto done) { b.fetchMessageAttachment(failed, done); });
    EXPECT_FALSE(retryError);
    EXPECT_TRUE(fetched.bodies.first().localPath.endsWith(fetched.messageId + ".amr"));
}

} // namespace
