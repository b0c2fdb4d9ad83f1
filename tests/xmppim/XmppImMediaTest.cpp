// Voice, video, location and command messages between devices on the private server: what
// arrives is what was sent, and commands are delivered but never kept.
#include <gtest/gtest.h>

#include <QFile>

#include <climits>

#include "XmppWorld.h"

namespace {

// Fills a file with a repeatable pattern and returns the same bytes for comparison: seed 7 gives
// 7, 14, 21 and so on, wrapping within a byte. The result is empty if the file could not be opened
// or fully written, so callers can check the size.
QByteArray writeFile(const QString &path, int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    // The file is closed, and its buffer flushed, as f goes out of scope here; the caller can
    // upload it at once.
    return bytes;
}

// Looks only at the client's own list of conversations, which is how the command test shows that
// nothing was created.
bool hasConversation(const XmppImClient &client, const QString &chatter)
{
    for (const ImConversation &c : client.conversations()) {
        if (c.chatter == chatter)
            return true;
    }
    return false;
}

} // namespace

// Arrival and download are two steps: the message brings the type, duration, size and name, and
// the bytes come only when the attachment is fetched.
TEST(XmppImMedia, VoiceAndVideoArriveWithDurationSizeAndTheSameBytes)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    struct Case { const char *file; ImBodyType type; int duration; int size; };
    const Case cases[] = {
        {"memo.amr", ImBodyType::Voice, 7, 5123},
        {"booth walk.mp4", ImBodyType::Video, 95, 70001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString local = world.dir.filePath(QString::fromLatin1(c.file));
        // The duration doubles as the seed, so the two files differ in content as well as in
        // length.
        const QByteArray bytes = writeFile(local, c.size, char(c.duration));
        // Catches a failed write, for which writeFile returns no bytes.
        ASSERT_EQ(bytes.size(), c.size);
        const ImMessageBody body = c.type == ImBodyType::Voice
            ? ImMessageBody::voiceBody(local, QString::fromLatin1(c.file), c.duration)
            : ImMessageBody::videoBody(local, QString::fromLatin1(c.file), c.duration);
        // The listener keeps what it heard in earlier rounds, so each round waits for one message
        // more than before.
        const qsizetype before = lb.received.size();
        const auto [sent, error] = XmppWorld::send(a, ImMessage::make(bob, ImConversationType::Chat, body));
        ASSERT_FALSE(error.isError()) << error.code << error.description.toStdString();
        ASSERT_TRUE(waitUntil([&] { return lb.received.size() == before + 1; }));

        const ImMessage got = lb.received.last();
        // Sender and receiver know the message by the same id, which the check on the file's path
        // below relies on.
        EXPECT_EQ(got.messageId, sent.messageId);
        const ImMessageBody &in = got.bodies.first();
        EXPECT_EQ(in.type, c.type);
        EXPECT_EQ(in.duration, c.duration);
        EXPECT_EQ(in.fileLength, c.size);
        EXPECT_EQ(in.displayName, QString::fromLatin1(c.file));
        // Nothing has been downloaded yet; localPath is used only after the fetch.
        EXPECT_EQ(in.downloadStatus, ImDownloadStatus::Pending);
        // The stored copy is what the listener heard.
        const auto stored = b.message(got.messageId);
        // The checks below reach into the optional, so the test has to stop here if the message
        // was not stored.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->bodies.first().duration, c.duration);
        EXPECT_EQ(stored->bodies.first().fileLength, c.size);

        const auto [full, fetchError] = ImWorld::await<ImMessage>([&](ImCompletion<ImMessage> done) { b.fetchMessageAttachment(got, done); });
        ASSERT_FALSE(fetchError.isError()) << fetchError.description.toStdString();
        QFile downloaded(full.bodies.first().localPath);
        ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly)) << full.bodies.first().localPath.toStdString();
        EXPECT_EQ(downloaded.readAll(), bytes);
        EXPECT_TRUE(full.bodies.first().localPath.contains(got.messageId)) << "the layer names the file";
    }
}

// The coordinates travel as text and have to come back as the very same doubles.
TEST(XmppImMedia, LocationArrivesWithExactCoordinatesAndAddress)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    struct Case { double latitude; double longitude; const char *address; };
    // The first row needs more digits than a default conversion keeps (121.4737012345678 would
    // shrink to 121.474) and has characters that XML must escape. The last has a longitude small
    // enough to be written with an exponent, and no address.
    const Case cases[] = {
        {31.2304201234567, 121.4737012345678, "上海市 黄浦区 <南京东路> & 1号"},
        {-33.86882, 151.20929, "Sydney"},
        {0.0, -0.000001, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QString::fromUtf8(c.address);
        const qsizetype before = lb.received.size();
        const ImMessage location = ImMessage::make(bob, ImConversationType::Chat,
                                                   ImMessageBody::locationBody(c.latitude, c.longitude, address));
        ASSERT_FALSE(XmppWorld::send(a, location).second.isError());
        ASSERT_TRUE(waitUntil([&] { return lb.received.size() == before + 1; }));
        const ImMessageBody in = lb.received.last().bodies.first();
        EXPECT_EQ(in.type, ImBodyType::Location);
        // Compared exactly, not within a tolerance: any digit lost on the way fails the test.
        EXPECT_EQ(in.latitude, c.latitude);
        EXPECT_EQ(in.longitude, c.longitude);
        EXPECT_EQ(in.address, address);
        EXPECT_EQ(b.message(lb.received.last().messageId)->bodies.first().longitude, c.longitude);
    }
}

// Absence is what has to be proved here, so each check for it follows something that is known to
// have arrived: a text, the end of the catch-up, or the command itself.
TEST(XmppImMedia, CommandIsDeliveredButNeverStoredOrCaughtUp)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    const ImMessage command = ImMessage::make(bob, ImConversationType::Chat, ImMessageBody::commandBody(QStringLiteral("refresh_card")),
                                              {{"card", 7}});
    const auto [sent, error] = XmppWorld::send(a, command);
    ASSERT_FALSE(error.isError()) << error.code;
    EXPECT_EQ(sent.deliveryState, ImDeliveryState::Delivered);
    // Commands reach the listener in a list of their own, apart from received, which is why the
    // text below can be waited for as the first message.
    ASSERT_TRUE(waitUntil([&] { return lb.commands.size() == 1; }));
    EXPECT_EQ(lb.commands.first().bodies.first().action, QStringLiteral("refresh_card"));
    EXPECT_EQ(lb.commands.first().ext.value("card").toInt(), 7);
    EXPECT_EQ(lb.commands.first().from, alice);

    // A text after it: once the text is in, anything the command would have left is there too.
    ASSERT_FALSE(XmppWorld::send(a, XmppWorld::text(bob, QStringLiteral("after"))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 1; }));
    drainEvents();
    EXPECT_TRUE(lb.received.first().bodies.first().type == ImBodyType::Text);
    // The sender keeps no copy either, although the send reported the command as delivered.
    EXPECT_FALSE(a.message(sent.messageId).has_value());
    EXPECT_FALSE(b.message(lb.commands.first().messageId).has_value());
    // The limit of 50 leaves room for a stored command to show up, so a count of 1 means the text
    // alone.
    EXPECT_EQ(b.loadMessages(alice, LLONG_MAX, 50).size(), 1);
    EXPECT_EQ(a.loadMessages(bob, LLONG_MAX, 50).size(), 1);
    EXPECT_EQ(b.unreadMessagesCount(), 1);

    // Bob's new device catches up the text from the archive, never the command.
    ASSERT_FALSE(XmppWorld::logoff(b).isError());
    // A device new to this account: the text it holds afterwards can only have come from the
    // server.
    XmppImClient &tablet = world.device(QStringLiteral("bob-tablet"));
    ASSERT_FALSE(XmppWorld::login(tablet, bob).isError());
    RecordingListener &lt = world.listenerOf(tablet);
    // "offlineDone" marks the end of the catch-up; looking earlier, an empty command list would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return lt.count(QStringLiteral("offlineDone")) > 0; }, 10000));
    drainEvents();
    EXPECT_TRUE(lt.commands.isEmpty());
    EXPECT_EQ(tablet.loadMessages(alice, LLONG_MAX, 50).size(), 1);

    // A command alone makes no conversation.
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));
    ASSERT_FALSE(XmppWorld::send(c, ImMessage::make(bob, ImConversationType::Chat, ImMessageBody::commandBody(QStringLiteral("ping")))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return lt.commands.size() == 1; }));
    drainEvents();
    EXPECT_FALSE(hasConversation(tablet, carol));
    EXPECT_FALSE(hasConversation(c, bob));
}

// Both messages are handed over back to back without waiting for the first to finish, as waiting
// would force the order that is to be tested.
TEST(XmppImMedia, AMessageSentWhileAnEarlierOneUploadsArrivesAfterIt)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    const QString local = world.dir.filePath(QStringLiteral("hall.mp4"));
    // The file is made large so that its upload is still going on when the text is handed over.
    writeFile(local, 400000, 'h');
    // The text needs no upload: sent straight away it would overtake the video.
    a.sendMessage(ImMessage::make(bob, ImConversationType::Chat, ImMessageBody::videoBody(local, QStringLiteral("hall.mp4"), 30)));
    a.sendMessage(XmppWorld::text(bob, QStringLiteral("see the video above")));
    // The longer limit leaves time for the upload, which has to end before either message can
    // arrive.
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 2; }, 20000));
    EXPECT_EQ(lb.received[0].bodies.first().type, ImBodyType::Video);
    EXPECT_EQ(lb.received[1].bodies.first().text, QStringLiteral("see the video above"));
}
