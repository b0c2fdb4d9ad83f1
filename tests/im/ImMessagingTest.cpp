// Messages between users of the embedded service: delivery, extensions, attachments,
// paging, read acknowledgements, offline delivery and the stores that survive a restart.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>

#include <gtest/gtest.h>

#include "im/ImChatManager.h"
#include "tests/im/ImTestSupport.h"

namespace {

// Sends messages between two clients on each backend and checks them at both ends: what the
// listeners record, what the message store holds and which files lie on disk. Results arrive
// through the event loop, so a case sends, waits until a listener has recorded the outcome, and
// only then looks at the store. textTo builds a plain one-to-one text, and contents reads a file
// whole for comparing attachments. Where the backends differ, a case accepts either course or
// tells them apart by whether the world has a service.
ImMessage textTo(const QString &to, const QString &text, const QVariantMap &ext = {})
{
    return ImMessage::make(to, ImConversationType::Chat, ImMessageBody::textBody(text), ext);
}

// A file that cannot be opened reads as empty, just like a file without content.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImMessagingTest : public ImBackendTest
{
protected:
    ImChatManager &a = world.person(QStringLiteral("1001"));
    ImChatManager &b = world.person(QStringLiteral("1002"));
    RecordingListener &aEvents = world.listenerOf(a);
    RecordingListener &bEvents = world.listenerOf(b);
    // User ids as the backend writes them, used for addressing messages and in the expectations;
    // logging in takes the short number instead.
    const QString alice = world.id(QStringLiteral("1001"));
    const QString bob = world.id(QStringLiteral("1002"));
};
IM_BACKEND_TEST_SUITE(ImMessagingTest);

TEST_P(ImMessagingTest, TextAndImageWithExtReachBothSidesOnTheMainThread)
{
    const QVariantMap ext{{"userInfo", "1001|Li|img/a.png"}, {"isPlayed", false}};
    const ImMessage text = a.sendMessage(textTo(bob, "你好", ext));
    // sendMessage returns before the outcome is known, so this copy says Delivering; the final
    // state comes through the listener and the store.
    EXPECT_EQ(text.deliveryState, ImDeliveryState::Delivering);
    EXPECT_EQ(text.from, alice);
    const QString imagePath = world.writeImage("photo.png");
    const ImMessage image = a.sendMessage(ImMessage::make(
        bob, ImConversationType::Chat, ImMessageBody::imageBody(imagePath, "image", 0.6), ext));

    // The receiver's event and the sender's report are independent of each other, so both have to
    // be waited for before either list is indexed.
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 2 && aEvents.sent.size() == 2; }));
    EXPECT_FALSE(aEvents.offMainThread);
    EXPECT_FALSE(bEvents.offMainThread);

    const ImMessage &gotText = bEvents.received[0];
    EXPECT_EQ(gotText.messageId, text.messageId);
    EXPECT_EQ(gotText.from, alice);
    // Each side names the conversation after the other party, so for b it is the sender.
    EXPECT_EQ(gotText.conversationChatter, alice);
    EXPECT_EQ(gotText.bodies.first().text, "你好");
    EXPECT_EQ(gotText.ext, ext);
    EXPECT_FALSE(gotText.isRead);

    const ImMessage &gotImage = bEvents.received[1];
    EXPECT_EQ(gotImage.bodies.first().type, ImBodyType::Image);
    EXPECT_EQ(gotImage.ext.value("userInfo"), "1001|Li|img/a.png");
    EXPECT_EQ(gotImage.bodies.first().downloadStatus, ImDownloadStatus::Pending);
    // The thumbnail comes with the message on the embedded service; over XMPP it is a file of
    // its own on the upload service, which the device fetches right after the message (and
    // reports like any download).
    const bool thumbnailFetched = gotImage.bodies.first().thumbnailDownloadStatus == ImDownloadStatus::Pending;
    EXPECT_TRUE(!thumbnailFetched || !world.service) << "the embedded service sends the thumbnail along";
    // Polls the store and not gotImage, which is the message as it was recorded on arrival and
    // keeps its thumbnail status from that moment.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<ImMessage> stored = b.message(gotImage.messageId);
        return stored && stored->bodies.first().thumbnailDownloadStatus == ImDownloadStatus::Succeeded;
    }, ImWorld::kWaitMs));
    const ImMessage withThumbnail = *b.message(gotImage.messageId);
    EXPECT_EQ(withThumbnail.bodies.first().thumbnailDownloadStatus, ImDownloadStatus::Succeeded);
    EXPECT_TRUE(QFileInfo::exists(withThumbnail.bodies.first().thumbnailLocalPath));
    // Getting the thumbnail must not mark the picture itself as fetched; that waits until it is
    // asked for.
    EXPECT_EQ(withThumbnail.bodies.first().downloadStatus, ImDownloadStatus::Pending);
    EXPECT_EQ(gotImage.bodies.first().width, 640);

    for (const ImMessage &sent : aEvents.sent)
        EXPECT_EQ(sent.deliveryState, ImDeliveryState::Delivered);
    // The copy returned by sendMessage still says Delivering, so the final state is read from the
    // store by id.
    EXPECT_EQ(a.message(image.messageId)->deliveryState, ImDeliveryState::Delivered);

    // B's side: one conversation with two unread messages, the image last.
    const QList<ImConversation> conversations = b.conversations();
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].chatter, alice);
    EXPECT_EQ(conversations[0].unreadCount, 2);
    EXPECT_EQ(conversations[0].latestMessage->messageId, image.messageId);
    EXPECT_EQ(b.unreadMessagesCount(), 2);
    // Reading is set per conversation, named by the other party. As b has just this one, the total
    // over all conversations drops from 2 to 0.
    b.markAllMessagesAsRead(alice);
    EXPECT_EQ(b.unreadMessagesCount(), 0);

    // The picture itself arrives when asked for, as the sender's compressed copy.
    const auto [fetched, error] = ImWorld::await<ImMessage>(
        [&](auto done) { b.fetchMessageAttachment(gotImage, done); });
    ASSERT_FALSE(error) << error.description.toStdString();
    EXPECT_EQ(fetched.bodies.first().downloadStatus, ImDownloadStatus::Succeeded);
    // Compared with the file of the sender's stored message, not with imagePath, because the
    // sender may have sent a compressed copy.
    EXPECT_EQ(contents(fetched.bodies.first().localPath), contents(a.message(image.messageId)->bodies.first().localPath));
    // Compression can make a small PNG larger, so the bound is loose: only four times the source
    // size or more fails.
    EXPECT_LT(contents(fetched.bodies.first().localPath).size(), contents(imagePath).size() * 4);
    // One report per fetch: the picture, and the thumbnail where it was fetched.
    EXPECT_EQ(bEvents.count("attachment:0"), thumbnailFetched ? 2 : 1);
}

TEST_P(ImMessagingTest, EveryBodyKindArrivesWithItsFields)
{
    // One small file serves as both the voice and the video attachment. Its bytes are only carried
    // and compared, never played, so its real format does not matter.
    const QString file = world.writeImage("clip.bin", 8, 8);
    struct Case
    {
        ImMessageBody body;
        QString suffix; // of the fetched attachment, empty for none
    };
    const QList<Case> cases = {
        {ImMessageBody::textBody("[):]"), {}},
        {ImMessageBody::locationBody(31.2304, 121.4737, "上海国际会展中心"), {}},
        {ImMessageBody::voiceBody(file, "rec.amr", 7), ".amr"},
        {ImMessageBody::videoBody(file, "movie.mp4", 12), ".mp4"},
    };
    // Sent in the order of the table, and the loop below pairs messages with cases by index, so
    // arrival in the order of sending is part of what is checked.
    for (const Case &c : cases)
        a.sendMessage(ImMessage::make(bob, ImConversationType::Chat, c.body));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == cases.size(); }));

    for (int i = 0; i < cases.size(); ++i) {
        const ImMessageBody &want = cases[i].body;
        const ImMessageBody &got = bEvents.received[i].bodies.first();
        // All fields are compared for each kind, so a field that a kind does not use must arrive
        // with its default value, such as an empty address on a text.
        EXPECT_EQ(got.type, want.type) << i;
        EXPECT_EQ(got.text, want.text) << i;
        EXPECT_DOUBLE_EQ(got.latitude, want.latitude) << i;
        EXPECT_DOUBLE_EQ(got.longitude, want.longitude) << i;
        EXPECT_EQ(got.address, want.address) << i;
        EXPECT_EQ(got.duration, want.duration) << i;
        EXPECT_EQ(got.displayName, want.displayName) << i;
        if (cases[i].suffix.isEmpty())
            continue;
        EXPECT_EQ(got.downloadStatus, ImDownloadStatus::Pending) << i;
        // The size is known from the message alone, before anything has been fetched.
        EXPECT_EQ(got.fileLength, QFileInfo(file).size()) << i;
        const auto [fetched, error] = ImWorld::await<ImMessage>(
            [&](auto done) { b.fetchMessageAttachment(bEvents.received[i], done); });
        EXPECT_FALSE(error) << i;
        // The stored name is the message id with the extension of the sender's display name, such
        // as .amr from rec.amr.
        EXPECT_EQ(QFileInfo(fetched.bodies.first().localPath).fileName(), fetched.messageId + cases[i].suffix);
        EXPECT_EQ(contents(fetched.bodies.first().localPath), contents(file)) << i;
    }
    // Stored as received: a reload gives the same fields.
    const ImMessage reloaded = *b.message(bEvents.received[1].messageId);
    EXPECT_EQ(reloaded.bodies.first().address, "上海国际会展中心");
}

TEST_P(ImMessagingTest, AttachmentGetsALayerMadeNameWhateverTheSenderCallsIt)
{
    const QString imagePath = world.writeImage("source.png", 40, 30);
    // The display name climbs two folders. Taken as a path from the attachments folder,
    // users/<id>/attachments, it would end at users/x, which is checked below.
    const ImMessage sent = a.sendMessage(ImMessage::make(
        bob, ImConversationType::Chat, ImMessageBody::imageBody(imagePath, "../../x")));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));

    const auto [fetched, error] = ImWorld::await<ImMessage>(
        [&](auto done) { b.fetchMessageAttachment(bEvents.received[0], done); });
    ASSERT_FALSE(error);
    const QFileInfo stored(fetched.bodies.first().localPath);
    // The message id and an extension of the picture's type: the embedded service re-encodes
    // pictures as JPEG, a server carries the sender's PNG as it is.
    EXPECT_EQ(stored.completeBaseName(), sent.messageId);
    const QByteArray format = QImageReader::imageFormat(stored.filePath());
    // Qt calls the format jpeg while the file ends in jpg; other format names, such as png, are
    // used as the extension unchanged.
    EXPECT_EQ(stored.suffix(), format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format));
    EXPECT_EQ(stored.absolutePath(), QDir(world.dataDirOf(b) + "/users/" + bob + "/attachments").absolutePath());
    // The sender's name is kept unchanged as text for display; it just has no part in the file's
    // path.
    EXPECT_EQ(fetched.bodies.first().displayName, "../../x");

    // Nothing named x anywhere under the test folder.
    const QStringList stray = QDir(world.dir.path()).entryList({"x", "x.*"}, QDir::Files);
    EXPECT_TRUE(stray.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(world.dataDirOf(b) + "/users/x"));
    EXPECT_FALSE(QFileInfo::exists(world.dir.filePath("x")));
}

TEST_P(ImMessagingTest, ReadAcknowledgementReachesTheSender)
{
    const ImMessage sent = a.sendMessage(textTo(bob, "read me"));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));

    b.sendReadAck(bEvents.received[0]);
    ASSERT_TRUE(waitUntil([&] { return aEvents.acks.size() == 1; }));
    // An acknowledgement is recorded as the message id and the reader, joined by a slash.
    EXPECT_EQ(aEvents.acks[0], sent.messageId + "/" + bob);
    EXPECT_TRUE(a.message(sent.messageId)->isReadAcked);
    // The reader's own copy is marked too, not only the sender's.
    EXPECT_TRUE(b.message(sent.messageId)->isReadAcked);

    // Acknowledging one's own message sends nothing.
    a.sendReadAck(*a.message(sent.messageId));
    // Nothing is expected, so there is no event to wait for; pending ones are run first to let an
    // unwanted acknowledgement show.
    drainEvents();
    EXPECT_EQ(bEvents.count("ack"), 0);
}

TEST_P(ImMessagingTest, MessageToALoggedOutUserArrivesAtTheNextLogin)
{
    // b has to be logged out before the message is sent, otherwise it would arrive in received and
    // not in offline.
    ASSERT_FALSE(ImWorld::logoff(b));
    const ImMessage sent = a.sendMessage(textTo(bob, "while you were away", {{"k", 1}}));
    ASSERT_TRUE(waitUntil([&] { return aEvents.sent.size() == 1; }));
    // Delivered tells the sender that the message was taken over for b, not that b's device has
    // it.
    EXPECT_EQ(aEvents.sent[0].deliveryState, ImDeliveryState::Delivered);
    EXPECT_TRUE(bEvents.received.isEmpty());

    // The count may already be above zero from an earlier login, so the wait is for one more and
    // not for a fixed number.
    const int finishedBefore = bEvents.count("offlineDone");
    ASSERT_FALSE(world.loginAs(b, "1002"));
    ASSERT_TRUE(waitUntil([&] { return bEvents.count("offlineDone") == finishedBefore + 1; }));
    ASSERT_EQ(bEvents.offline.size(), 1);
    EXPECT_EQ(bEvents.offline[0].messageId, sent.messageId);
    EXPECT_EQ(bEvents.offline[0].ext.value("k").toInt(), 1);
    // A message that arrives while logging in counts as unread like any other.
    EXPECT_EQ(b.conversation(alice, ImConversationType::Chat).unreadCount, 1);

    // Delivered once: a second login brings nothing again.
    ASSERT_FALSE(ImWorld::logoff(b));
    ASSERT_FALSE(world.loginAs(b, "1002"));
    EXPECT_EQ(bEvents.offline.size(), 1);
}

TEST_P(ImMessagingTest, ChatsSurviveARestartAndAutomaticLoginResumes)
{
    // Set before the restart, because the new client has to find the setting in what the old one
    // stored.
    b.setAutoLoginEnabled(true);
    a.sendMessage(textTo(bob, "kept"));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));
    // B's app quits and starts again.
    const std::unique_ptr<ImClient> restarted = world.restart(b);
    ImChatManager &chat = restarted->chatManager();
    // The restarted client has a chat manager of its own, so it gets a new listener; bEvents was
    // listening to the old one.
    RecordingListener events;
    ASSERT_FALSE(restarted->registerSdk("org#app", "exhibition_prod", {}));
    chat.addListener(&events);
    ASSERT_TRUE(waitUntil([&] { return events.count("didAutoLogin:0") == 1; }, ImWorld::kWaitMs));
    // The listener is added after registerSdk and must still see willAutoLogin, so the automatic
    // login may announce itself only once the event loop runs, not inside registerSdk.
    EXPECT_EQ(events.events.first(), "willAutoLogin:0");
    EXPECT_TRUE(chat.isLoggedIn());
    EXPECT_EQ(chat.loginInfo().value("username"), bob);
    const QList<ImMessage> kept = chat.loadMessages(alice, ImWorld::kLatest, 20);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].bodies.first().text, "kept");
}

TEST_P(ImMessagingTest, BlockedSenderIsRefusedAndCommandsAreNotStored)
{
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { b.blockBuddy(alice, 0, done); }));
    EXPECT_EQ(b.blockedList(), QStringList{alice});
    a.sendMessage(textTo(bob, "let me in"));
    // The refusal ends the send, or, from a server that acknowledged the message before it
    // refused it, comes as a failure of the sent message; either way it is stored as failed.
    const QString refusedLater = QStringLiteral("failed:%1").arg(int(ImErrorCode::BlockedByUser));
    ASSERT_TRUE(waitUntil([&] {
        return (aEvents.sendErrors.size() == 1 && aEvents.sendErrors[0].is(ImErrorCode::BlockedByUser))
            || aEvents.count(refusedLater) == 1;
    }, ImWorld::kWaitMs)) << aEvents.events.join(' ').toStdString();
    // A limit of 1 returns the newest message, here the refused one: the sender keeps it although
    // b never got it.
    const QList<ImMessage> stored = a.loadMessages(bob, ImWorld::kLatest, 1);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].deliveryState, ImDeliveryState::Failed);

    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { b.unblockBuddy(alice, done); }));
    // Sent only after the block is lifted, as a command from a blocked sender would be refused
    // too. The data travels in the extension; the body is just the command.
    a.sendMessage(ImMessage::make(bob, ImConversationType::Chat, ImMessageBody::commandBody("1"),
                                  {{"m", "12|Li|a.png;;13|Wang|b.png"}}));
    ASSERT_TRUE(waitUntil([&] { return bEvents.commands.size() == 1; }));
    EXPECT_EQ(bEvents.commands[0].ext.value("m"), "12|Li|a.png;;13|Wang|b.png");
    // Covers both messages: neither the refused text nor the command may have opened a
    // conversation on b's side.
    EXPECT_TRUE(b.conversations().isEmpty());
}

TEST_P(ImMessagingTest, WillSendLetsListenersStampTheExtension)
{
    struct Stamp : ImChatListener
    {
        // The message comes as a reference that can be changed, and before it goes out, so what is
        // written here travels with it.
        void willSendMessage(ImMessage &message) override { message.ext["userInfo"] = "1001|Li|a.png"; }
    } stamp;
    a.addListener(&stamp);
    a.sendMessage(textTo(bob, "stamped", {{"im_robot_message", true}}));
    ASSERT_TRUE(waitUntil([&] { return bEvents.received.size() == 1; }));
    EXPECT_EQ(bEvents.received[0].ext.value("userInfo"), "1001|Li|a.png");
    // The key given by the caller has to survive next to the stamped one.
    EXPECT_TRUE(bEvents.received[0].ext.value("im_robot_message").toBool());
    // The listener lives on this case's stack and the client outlives it, so it has to be taken
    // off before the end.
    a.removeListener(&stamp);
}

TEST_P(ImMessagingTest, ExtUpdatesAndInsertedMessagesStayLocal)
{
    ImMessage record = textTo(bob, "通话时长 00:12");
    // sendMessage fills in the sender, but an inserted message does not pass through it, so the
    // sender is set by hand.
    record.from = alice;
    record.isRead = true;
    ASSERT_TRUE(a.insertMessage(record));
    const QList<ImMessage> local = a.loadMessages(bob, ImWorld::kLatest, 20);
    ASSERT_EQ(local.size(), 1);

    ImMessage changed = local[0];
    changed.ext["isPlayed"] = true;
    // The change above touched only a local copy; this call writes it to the store, which is why
    // the next check reads the message again by id.
    ASSERT_TRUE(a.updateMessageExt(changed));
    EXPECT_TRUE(a.message(changed.messageId)->ext.value("isPlayed").toBool());
    // Neither the insertion nor the update may reach b, so pending events are run before its list
    // is checked.
    drainEvents();
    EXPECT_TRUE(bEvents.received.isEmpty());

    // With these arguments the messages go along with the conversation: looking one up by id
    // afterwards gives an empty optional.
    a.removeConversation(bob, true, true);
    EXPECT_TRUE(a.conversations().isEmpty());
    EXPECT_FALSE(a.message(changed.messageId));
}

} // namespace
