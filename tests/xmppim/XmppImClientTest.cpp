// The XMPP client between devices on a private Prosody: messages, receipts, offline delivery,
// the blacklist, history on a new device, pictures, and what other users must not forge.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "XmppWorld.h"
#include "im/local/LocalImStore.h"
#include "im/xmpp/XmppImMapping.h"

namespace {

// Gives one entry per message, in order, so comparing the list also checks count and sequence. A
// message without bodies gives value(0)'s default body instead of an out-of-range access.
QStringList textsOf(const QList<ImMessage> &messages)
{
    QStringList texts;
    for (const ImMessage &m : messages)
        texts.append(m.bodies.value(0).text);
    return texts;
}

// From an ordinary client (no origin-id) on the sender's stream; with forgedId, it carries a
// stanza-id by the recipient's account as if the recipient's server had given it. True once
// the server has them all.
bool sendAsOrdinaryClient(XmppImClient &sender, const QString &toBareJid, const QStringList &texts,
                          const QString &forgedId = {})
{
    // The stanzas are built by hand and put straight on the stream, past the client's own send
    // path, so nothing the client would add is in them, not even an id attribute.
    for (const QString &text : texts) {
        XmlElement m(QStringLiteral("message"));
        m.setAttribute(QStringLiteral("to"), toBareJid);
        m.setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
        m.addChild(XmlElement(QStringLiteral("body")).withText(text));
        if (!forgedId.isEmpty())
            m.addChild(XmlElement(QStringLiteral("stanza-id"), XmppIm::kSidNs)
                           .withAttribute(QStringLiteral("by"), toBareJid)
                           .withAttribute(QStringLiteral("id"), forgedId));
        sender.stream().send(m);
    }
    // The server answers in order: with the answer here, it has the messages.
    bool answered = false;
    sender.stream().sendIq(XmlElement(QStringLiteral("iq"))
                               .withAttribute(QStringLiteral("type"), QStringLiteral("get"))
                               .withAttribute(QStringLiteral("to"), toBareJid.section(QLatin1Char('@'), 1))
                               .withChild(XmlElement(QStringLiteral("ping"), QStringLiteral("urn:xmpp:ping"))),
                           [&](const XmlElement &) { answered = true; });
    return waitUntil([&] { return answered; });
}

} // namespace

// Sends one message each way and compares what the receiver holds with what the sender's completed
// send returned, so both ends must agree on id, time, text and extension.
TEST(XmppImClient, TextWithExtensionTravelsBothWays)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    // The extension mixes a nested map, a number and a string full of markup. "&amp;" must arrive
    // as those five characters: unescaping once too often would turn it into "&", and not escaping
    // at all would break the stanza.
    const QVariantMap ext{{"em_apns_ext", QVariantMap{{"em_push_title", "hi"}}}, {"card", 42}, {"note", "<b>&amp;</b>"}};
    const auto [sent, error] = XmppWorld::send(a, XmppWorld::text(bob, QStringLiteral("你好 <bob>"), ext));
    ASSERT_FALSE(error.isError()) << error.code;
    EXPECT_EQ(sent.deliveryState, ImDeliveryState::Delivered);
    // The returned message and the stored row are checked apart, since a client could update one
    // and leave the other in its earlier state.
    EXPECT_EQ(a.message(sent.messageId)->deliveryState, ImDeliveryState::Delivered);

    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 1; }));
    const ImMessage got = lb.received.first();
    EXPECT_EQ(got.messageId, sent.messageId);
    EXPECT_EQ(got.from, alice);
    EXPECT_EQ(got.conversationChatter, alice);
    EXPECT_EQ(got.bodies.first().text, QStringLiteral("你好 <bob>"));
    EXPECT_EQ(got.ext, ext);
    // Equal stamps on both sides matter because history is ordered and paged by timestamp;
    // differing ones could sort the same talk differently on each device.
    EXPECT_EQ(got.timestamp, sent.timestamp);
    EXPECT_EQ(b.unreadMessagesCount(), 1);
    EXPECT_TRUE(b.message(sent.messageId).has_value());

    XmppWorld::send(b, XmppWorld::text(alice, QStringLiteral("back"), {{"reply", true}}));
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 1; }));
    EXPECT_EQ(la.received.first().ext.value("reply"), QVariant(true));
    EXPECT_EQ(la.received.first().from, bob);
    EXPECT_FALSE(lb.offMainThread || la.offMainThread);
}

// Tries a forged receipt first and the real one second, on the same message, so the final list of
// acks shows that the real one alone was counted.
TEST(XmppImClient, ReadAckReachesTheSenderOnlyFromThePeer)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    XmppImClient &b = world.user(QStringLiteral("bob"));
    XmppImClient &c = world.user(QStringLiteral("carol"));
    const QString bob = world.name(QStringLiteral("bob"));

    const ImMessage sent = XmppWorld::send(a, XmppWorld::text(bob, QStringLiteral("read me"))).first;
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).received.size() == 1; }));

    // Carol marks Alice's message to Bob as displayed: not the conversation's peer.
    XmlElement forged(QStringLiteral("message"));
    forged.setAttribute(QStringLiteral("to"), alice + QLatin1Char('@') + world.server.domain());
    forged.setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
    // The marker carries the true message id, so the id gives no reason to refuse it: what is
    // wrong is that it comes from Carol and not from Bob.
    forged.addChild(XmlElement(QStringLiteral("displayed"), XmppIm::kMarkersNs).withAttribute(QStringLiteral("id"), sent.messageId));
    c.stream().send(forged);
    // Carol's next message arrives after her marker: once it is in, the marker was handled.
    XmppWorld::send(c, XmppWorld::text(alice, QStringLiteral("after the marker")));
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 1; }));
    // Events still queued when the wait ended are let through before checking that something did
    // not happen; otherwise a late ack could slip past the check.
    drainEvents();
    EXPECT_TRUE(la.acks.isEmpty());
    EXPECT_FALSE(a.message(sent.messageId)->isReadAcked);

    b.sendReadAck(world.listenerOf(b).received.first());
    ASSERT_TRUE(waitUntil([&] { return la.acks.size() >= 1; }));
    drainEvents();
    // Comparing the whole list, and not just its first entry, also fails on a repeated ack or one
    // credited to Carol.
    EXPECT_EQ(la.acks, QStringList{sent.messageId + QLatin1Char('/') + bob});
    EXPECT_TRUE(a.message(sent.messageId)->isReadAcked);
}

// Bob alone connects through the relay, so cutting it takes him off line while Alice stays
// connected and can go on sending.
TEST(XmppImClient, CutOffDeviceGetsWhatItMissedInOrderOnceThenTheFinish)
{
    REQUIRE_XMPP_SERVER();
    LoopbackRelay relay(world.server.host(), world.server.c2sPort());
    ASSERT_NE(relay.port(), 0);
    XmppImClient &a = world.user(QStringLiteral("alice"));
    XmppImClient &b = world.user(QStringLiteral("bob"), relay.port());
    const QString bob = world.name(QStringLiteral("bob"));
    RecordingListener &lb = world.listenerOf(b);
    // Bob's first login has already recorded events. Clearing them lets the counts of 1 below
    // speak for the reconnection alone.
    lb.events.clear();

    // Blocked before the cut: in the other order the client could reconnect in between and get the
    // messages live.
    relay.setBlocked(true);
    relay.cut();
    // The messages wait until Bob's client has noticed the loss, so they are sent in the gap and
    // not while it still thinks it is connected.
    ASSERT_TRUE(waitUntil([&] { return lb.count(QStringLiteral("connection:1")) == 1; }));
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        ASSERT_FALSE(XmppWorld::send(a, XmppWorld::text(bob, text)).second.isError());

    // No login call follows: the client has to come back by itself, which is why the next wait is
    // given 15 seconds.
    relay.setBlocked(false);
    ASSERT_TRUE(waitUntil([&] { return lb.count(QStringLiteral("offlineDone")) == 1; }, 15000)) << lb.events.join(' ').toStdString();
    drainEvents();
    EXPECT_EQ(textsOf(lb.offline), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_TRUE(lb.received.isEmpty());
    EXPECT_LT(lb.events.indexOf(QStringLiteral("offline")), lb.events.indexOf(QStringLiteral("offlineDone")));
    // This count backs the order check above it: indexOf gives -1 for a missing event, which is
    // less than any position and would pass there. It also shows that the three messages came as
    // one batch.
    EXPECT_EQ(lb.count(QStringLiteral("offline")), 1);
    EXPECT_EQ(b.loadMessages(world.name(QStringLiteral("alice")), LLONG_MAX, 10).size(), 3);
    EXPECT_EQ(b.unreadMessagesCount(), 3);
}

// Each of the three texts can come twice, from the offline store and from the archive. With no
// origin-id to match the copies by, the client must still end with three rows and not six.
TEST(XmppImClient, MessagesFromAnOrdinaryClientWhileTheAppWasClosedArriveOnce)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    XmppImClient &c = world.user(QStringLiteral("carol"));
    const QString alice = world.name(QStringLiteral("alice"));
    // The restart below makes no login call, so the account has to be kept for automatic login
    // before the app closes.
    a.setAutoLoginEnabled(true);
    a.applicationEvent(ImAppEvent::WillTerminate);
    // The value quitApp returns is handed to startApp below, so that the second client carries on
    // as the same device with what the first one stored.
    const QString phone = world.quitApp(a);

    // Carol's client adds no origin-id: the server's offline store and its archive each
    // keep a copy for Alice.
    ASSERT_TRUE(sendAsOrdinaryClient(c, alice + QLatin1Char('@') + world.server.domain(),
                                     {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

    XmppImClient &again = world.startApp(phone);
    RecordingListener &events = world.listenerOf(again);
    ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("offlineDone")) == 1; }, 15000)) << events.events.join(' ').toStdString();
    drainEvents();
    const QList<ImMessage> rows = again.loadMessages(world.name(QStringLiteral("carol")), LLONG_MAX, 20);
    EXPECT_EQ(textsOf(rows), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    // The unread count is checked beside the rows, as a dropped duplicate could still have raised
    // it.
    EXPECT_EQ(again.unreadMessagesCount(), 3);
}

// Uses one forged id on four different messages, two live and two across a restart. A client that
// took the id as a mark of identity would keep the first and drop the rest as duplicates.
TEST(XmppImClient, AStanzaIdForgedBySenderNeverHidesAnotherMessage)
{
    // Carol gives each of her messages the same stanza-id by Alice's account. ejabberd strips
    // it; Prosody passes it on before its own.
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    XmppImClient &c = world.user(QStringLiteral("carol"));
    const QString aliceJid = world.name(QStringLiteral("alice")) + QLatin1Char('@') + world.server.domain();
    const QString carol = world.name(QStringLiteral("carol"));
    RecordingListener &la = world.listenerOf(a);
    a.setAutoLoginEnabled(true);

    ASSERT_TRUE(sendAsOrdinaryClient(c, aliceJid, {QStringLiteral("live one"), QStringLiteral("live two")}, QStringLiteral("forged-1")));
    // Waiting for two is the check itself: if the shared id made the second look like a repeat,
    // the list would stay at one and the wait would time out.
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 2; })) << textsOf(la.received).join(' ').toStdString();

    // The same id on two more while her app is closed: the offline store's and the archive's
    // copies come at the next start.
    a.applicationEvent(ImAppEvent::WillTerminate);
    const QString phone = world.quitApp(a);
    ASSERT_TRUE(sendAsOrdinaryClient(c, aliceJid, {QStringLiteral("away one"), QStringLiteral("away two")}, QStringLiteral("forged-1")));
    XmppImClient &again = world.startApp(phone);
    RecordingListener &events = world.listenerOf(again);
    ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("offlineDone")) == 1; }, 15000)) << events.events.join(' ').toStdString();
    drainEvents();
    // (The server's stamps on the away ones have whole seconds: they may sort before the live ones.)
    QStringList stored = textsOf(again.loadMessages(carol, LLONG_MAX, 20));
    // Sorting by text leaves the order out of the comparison while still catching a missing or
    // doubled message.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("away one"), QStringLiteral("away two"), QStringLiteral("live one"), QStringLiteral("live two")}));
    // Two unread from before the restart plus two from the catch-up: the earlier count must
    // survive the restart.
    EXPECT_EQ(again.unreadMessagesCount(), 4);
}

// Covers the whole cycle of block, refusal, unblock and delivery, and checks that the refused
// message stays failed for Alice and unknown to Bob.
TEST(XmppImClient, BlockedSenderFailsWith2006UntilUnblocked)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    const QString alice = world.name(QStringLiteral("alice"));

    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { b.blockBuddy(alice, 0, done); }).isError());
    EXPECT_EQ(b.blockedList(), QStringList{alice});

    // Prosody refuses before its ack, so the send itself fails; ejabberd acks first and the
    // refusal follows from the peer's session: then the send ends delivered and the failure
    // comes after. Either way the sender learns it once, as 2006, and the stored state says so.
    const auto [refused, error] = XmppWorld::send(a, XmppWorld::text(bob, QStringLiteral("blocked")));
    // An error other than the blocked one fails here, while a send that ended without error passes
    // for now and is settled by the wait that follows.
    EXPECT_TRUE(!error.isError() || error.is(ImErrorCode::BlockedByUser)) << error.code;
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(a).count(QStringLiteral("failed:2006")) == 1; }))
        << world.listenerOf(a).events.join(' ').toStdString();
    // Read back from the store and not from the returned message, which may still say delivered
    // when the refusal came later.
    EXPECT_EQ(a.message(refused.messageId)->deliveryState, ImDeliveryState::Failed);

    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { b.unblockBuddy(alice, done); }).isError());
    EXPECT_TRUE(b.blockedList().isEmpty());
    ASSERT_FALSE(XmppWorld::send(a, XmppWorld::text(bob, QStringLiteral("welcome again"))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return !lb.received.isEmpty(); }));
    // Gives the refused message a last chance to turn up, so the exact list and the count of one
    // below would catch a late delivery or a second failure.
    drainEvents();
    EXPECT_EQ(textsOf(lb.received), QStringList{QStringLiteral("welcome again")});
    EXPECT_FALSE(b.message(refused.messageId).has_value());
    EXPECT_EQ(world.listenerOf(a).count(QStringLiteral("failed:2006")), 1);
}

// Bob's new device starts with an empty store, so all it shows comes from the server's archive,
// where the talk is mixed with read markers that must not appear as messages.
TEST(XmppImClient, NewDeviceCatchesUpHistoryPagedNewestFirstWithoutMarkers)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    const QString alice = world.name(QStringLiteral("alice"));

    QStringList sentIds;
    for (int i = 0; i < 25; ++i) {
        // Bob sends where i % 3 is 2 (2, 5, up to 23), which is 8 messages; the other 17 are
        // Alice's. That is where the 17 received and the 17 acks below come from.
        XmppImClient &from = i % 3 == 2 ? b : a;
        const ImMessage m = XmppWorld::send(from, XmppWorld::text(i % 3 == 2 ? alice : bob, QStringLiteral("m%1").arg(i))).first;
        sentIds.append(m.messageId);
    }
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 17; }));
    for (const ImMessage &m : std::as_const(lb.received))
        b.sendReadAck(m); // archived by the server as content-less messages
    // Bob logs off only once Alice has every ack, which shows that the markers went through the
    // server before the new device reads the archive.
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(a).acks.size() == 17; }));
    ASSERT_FALSE(XmppWorld::logoff(b).isError());

    XmppImClient &fresh = world.device(QStringLiteral("bob-new-phone"));
    ASSERT_FALSE(XmppWorld::login(fresh, bob).isError());
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(fresh).count(QStringLiteral("offlineDone")) == 1; }, 15000));

    QStringList seen;
    QList<int> pageSizes;
    qint64 before = LLONG_MAX;
    // The loop ends at the first empty page; the limit of five keeps a bound that fails to move
    // from repeating the same page for ever.
    for (int guard = 0; guard < 5; ++guard) {
        const QList<ImMessage> page = fresh.loadMessages(alice, before, 10);
        pageSizes.append(int(page.size()));
        if (page.isEmpty())
            break;
        // The order must be strict: the next page starts below one timestamp, so two messages
        // sharing it across a page edge would lose one of them.
        for (int i = 1; i < page.size(); ++i)
            EXPECT_LT(page[i - 1].timestamp, page[i].timestamp);
        QStringList ids;
        for (const ImMessage &m : page) {
            ids.append(m.messageId);
            EXPECT_EQ(m.bodies.size(), 1);
            EXPECT_EQ(m.bodies.first().type, ImBodyType::Text);
            // The position in sentIds tells who sent it, by the same rule as above. An unknown id
            // gives -1 and would be taken for Alice's, but it fails the comparison of the full
            // list at the end.
            EXPECT_EQ(m.from, sentIds.indexOf(m.messageId) % 3 == 2 ? bob : alice) << m.messageId.toStdString();
        }
        // Pages come newest first but each runs oldest to newest, so every page goes in front of
        // those already seen to rebuild the sending order.
        seen = ids + seen;
        // The oldest message of this page becomes the exclusive upper bound of the next: m15 to
        // m24 first, then m5 to m14, then m0 to m4.
        before = page.first().timestamp;
    }
    // Twenty-five messages give 10, 10 and 5, then an empty page. Marker rows counted as messages
    // would change these sizes.
    EXPECT_EQ(pageSizes, (QList<int>{10, 10, 5, 0}));
    EXPECT_EQ(seen, sentIds);
}

// Follows a picture from upload to a byte-for-byte equal download, and checks that the sender's
// file name stays a label and does not decide where the receiver writes.
TEST(XmppImClient, PictureGoesByUploadAndDownloadsWithItsThumbnail)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = world.dir.filePath(QStringLiteral("../../evil name.png"));
    const QString local = world.dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(image.save(local, "PNG"));
    Q_UNUSED(path);
    // The display name climbs out of its folder on purpose, while the file read for the upload is
    // the ordinary one saved above.
    ImMessage picture = ImMessage::make(bob, ImConversationType::Chat,
                                        ImMessageBody::imageBody(local, QStringLiteral("../../evil name.png")));
    const auto [sent, error] = XmppWorld::send(a, picture);
    ASSERT_FALSE(error.isError()) << error.code << error.description.toStdString();
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 1; }));
    const ImMessage got = lb.received.first();
    ASSERT_EQ(got.bodies.first().type, ImBodyType::Image);
    EXPECT_EQ(got.bodies.first().displayName, QStringLiteral("../../evil name.png"));
    EXPECT_EQ(got.bodies.first().width, 320);

    const auto [thumbed, thumbError] = ImWorld::await<ImMessage>([&](ImCompletion<ImMessage> done) { b.fetchMessageThumbnail(got, done); });
    ASSERT_FALSE(thumbError.isError()) << thumbError.description.toStdString();
    // Loading the thumbnail as an image proves more than the file's existence: a missing, empty or
    // damaged file gives a null QImage.
    EXPECT_FALSE(QImage(thumbed.bodies.first().thumbnailLocalPath).isNull());

    const auto [full, fullError] = ImWorld::await<ImMessage>([&](ImCompletion<ImMessage> done) { b.fetchMessageAttachment(got, done); });
    ASSERT_FALSE(fullError.isError()) << fullError.description.toStdString();
    const QString file = full.bodies.first().localPath;
    // The file on disk is named by the message id and keeps just the extension, although
    // displayName still holds the name with the "../" steps in it.
    EXPECT_TRUE(file.endsWith(QLatin1Char('/') + got.messageId + QStringLiteral(".png"))) << file.toStdString();
    QFile original(local), downloaded(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), original.readAll());
    // Asked of the client again, because got is a copy taken before the download and cannot show
    // the new status.
    EXPECT_EQ(b.message(got.messageId)->bodies.first().downloadStatus, ImDownloadStatus::Succeeded);
}

// Carol sends three stanzas that count only when they come from Alice's own account or server: a
// carbon, an archive result and a roster push. Each must leave no trace, and ordinary messages
// from her must still arrive.
TEST(XmppImClient, OtherUsersCannotForgeCarbonsHistoryOrRosterPushes)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &a = world.user(QStringLiteral("alice"));
    XmppImClient &c = world.user(QStringLiteral("carol"));
    world.user(QStringLiteral("bob"));
    const QString domain = world.server.domain();
    const QString aliceJid = world.name(QStringLiteral("alice")) + QLatin1Char('@') + domain;
    const QString bobJid = world.name(QStringLiteral("bob")) + QLatin1Char('@') + domain;
    RecordingListener &la = world.listenerOf(a);

    // Builds the forwarded part both forgeries share: a chat message that claims to go from Bob to
    // Alice. Its origin-id is the one looked up at the end, so each forgery can be traced by
    // itself.
    const auto wrapped = [&](const QString &innerId) {
        // The namespace is given outright because the element sits inside one of another
        // namespace, which it would otherwise inherit and then no longer be a chat message.
        XmlElement inner(QStringLiteral("message"), QStringLiteral("jabber:client"));
        inner.setAttribute(QStringLiteral("from"), bobJid);
        inner.setAttribute(QStringLiteral("to"), aliceJid);
        inner.setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
        inner.addChild(XmlElement(QStringLiteral("body")).withText(QStringLiteral("forged by carol")));
        inner.addChild(XmlElement(QStringLiteral("origin-id"), XmppIm::kSidNs).withAttribute(QStringLiteral("id"), innerId));
        return XmlElement(QStringLiteral("forwarded"), XmppIm::kForwardNs).withChild(inner);
    };
    // The wrapper is well formed as a carbon copy; what gives it away is the outer sender, which
    // is Carol and not Alice's own address.
    XmlElement carbon(QStringLiteral("message"));
    carbon.setAttribute(QStringLiteral("to"), aliceJid);
    carbon.setAttribute(QStringLiteral("type"), QStringLiteral("chat"));
    carbon.addChild(XmlElement(QStringLiteral("received"), XmppIm::kCarbonsNs).withChild(wrapped(QStringLiteral("forgedcarbon1"))));
    c.stream().send(carbon);
    XmlElement archive(QStringLiteral("message"));
    archive.setAttribute(QStringLiteral("to"), aliceJid);
    archive.addChild(XmlElement(QStringLiteral("result"), XmppIm::kMamNs)
                         .withAttribute(QStringLiteral("queryid"), QStringLiteral("q1"))
                         .withAttribute(QStringLiteral("id"), QStringLiteral("arch1"))
                         .withChild(wrapped(QStringLiteral("forgedarchive1"))));
    c.stream().send(archive);
    XmlElement push(QStringLiteral("iq"));
    push.setAttribute(QStringLiteral("type"), QStringLiteral("set"));
    // An iq to the bare address would be answered by the server on Alice's behalf, so this one
    // names the resource in order to reach her client.
    push.setAttribute(QStringLiteral("to"), aliceJid + QStringLiteral("/phone"));
    push.addChild(XmlElement(QStringLiteral("query"), QStringLiteral("jabber:iq:roster"))
                      .withChild(XmlElement(QStringLiteral("item")).withAttribute(QStringLiteral("jid"), bobJid).withAttribute(QStringLiteral("subscription"), QStringLiteral("both"))));
    QString pushAnswer;
    c.stream().sendIq(push, [&](const XmlElement &reply) { pushAnswer = reply.attribute(QStringLiteral("type")); });
    ASSERT_TRUE(waitUntil([&] { return !pushAnswer.isEmpty(); }));
    // The error alone could be sent after the item was taken in, so the empty buddy list is
    // checked as well.
    EXPECT_EQ(pushAnswer, QStringLiteral("error"));
    EXPECT_TRUE(a.buddyList().isEmpty());

    // A plain message after all: once it is in, the forgeries have been handled.
    XmppWorld::send(c, XmppWorld::text(world.name(QStringLiteral("alice")), QStringLiteral("plain")));
    ASSERT_TRUE(waitUntil([&] { return !la.received.isEmpty(); }));
    drainEvents();
    // The exact list shows that neither forged body was announced; the two lookups after it show
    // that neither was stored silently.
    EXPECT_EQ(textsOf(la.received), QStringList{QStringLiteral("plain")});
    EXPECT_FALSE(a.message(QStringLiteral("forgedcarbon1")).has_value());
    EXPECT_FALSE(a.message(QStringLiteral("forgedarchive1")).has_value());
}

// Both devices log in to the same account; the name "alice-second" marks the device and not
// another user. The older session must give way and the newer one stay.
TEST(XmppImClient, SecondLoginElsewhereEndsTheFirst)
{
    REQUIRE_XMPP_SERVER();
    XmppImClient &first = world.user(QStringLiteral("alice"));
    XmppImClient &second = world.device(QStringLiteral("alice-second"));
    ASSERT_FALSE(XmppWorld::login(second, world.name(QStringLiteral("alice"))).isError());
    RecordingListener &l = world.listenerOf(first);
    // The first client has to report the reason as an event of its own, so that the app can tell
    // it from a lost connection, after which a client would try to reconnect.
    ASSERT_TRUE(waitUntil([&] { return l.count(QStringLiteral("loginFromOtherDevice")) == 1; }, 10000));
    EXPECT_FALSE(first.isConnected());
    EXPECT_TRUE(second.isLoggedIn());
}

// The account exists with another password, so the failure can only be about the password and not
// about an unknown user.
TEST(XmppImClient, WrongPasswordAnswers1005AndKeepsNothing)
{
    REQUIRE_XMPP_SERVER();
    world.server.addAccount(world.name(QStringLiteral("alice")), QStringLiteral("right"));
    world.registerAccounts = false;
    XmppImClient &client = world.device(QStringLiteral("alice"));
    const auto [info, error] = ImWorld::await<QVariantMap>([&](ImCompletion<QVariantMap> done) {
        // Calls the client directly because XmppWorld::login takes no password to get wrong.
        client.login(world.name(QStringLiteral("alice")), QStringLiteral("wrong"), done);
    });
    EXPECT_TRUE(error.is(ImErrorCode::AuthenticationFailed)) << error.code;
    EXPECT_TRUE(info.isEmpty());
    EXPECT_FALSE(client.isLoggedIn());
    // Login information left behind by a failed attempt could make the app look signed in, so both
    // the answer and the client's own record must be empty.
    EXPECT_TRUE(client.loginInfo().isEmpty());
}
