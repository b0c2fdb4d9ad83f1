// The client against a scripted server: the copies the server hands over of one message, and
// what a failed file upload leaves in the log.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <optional>

#include "FakeXmppServer.h"
#include "im/ImChatListener.h"
#include "im/xmpp/XmppImClient.h"
#include "im/xmpp/XmppImMapping.h"
#include "support/CapturingServer.h"
#include "support/CriticalLog.h"

namespace {

// Given both to the client and to the scripted server, which have to agree on it for the login to
// succeed.
const QString kScriptedPassword = QStringLiteral("s3cret-pencil");

// Counts the client's callbacks so that a test can wait for a phase to end. Messages from the
// offline store must not raise live: the first test waits for it to equal the number of live
// copies, which is zero in the cases that have only stored ones.
class Heard : public ImChatListener
{
public:
    void didFinishedReceiveOfflineMessages() override { ++offlineDone; }
    void didReceiveMessage(const ImMessage &) override { ++live; }
    int offlineDone = 0;
    int live = 0;
};

// The offline store's copies are stamped a minute ago, the archive's ten: a stored message shows
// which copy it was taken from.
constexpr int kOfflineAgeS = 60;
// The ages must lie far enough apart for the check on stored timestamps, which draws its line at
// 600 - 60 = 540 seconds.
constexpr int kArchiveAgeS = 600;

// Gives a UTC time in ISO format, as the delay element needs it, counted back from the moment of
// the call.
QByteArray stamp(int secondsAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate).toLatin1();
}

// A message from Bob's ordinary client to Alice (id empty: none).
QByteArray fromBob(const QByteArray &id, const QByteArray &text, const QByteArray &extra = {})
{
    // Text and extra go in unescaped, so they must already be valid XML. The result has to end in
    // exactly "</message>", because serveCatchUp cuts off those ten characters to add a delay.
    return "<message from='bob@exh.test/laptop' to='alice@exh.test' type='chat'"
        + (id.isEmpty() ? QByteArray() : " id='" + id + "'") + "><body>" + text + "</body>" + extra + "</message>";
}

// The by address says who gave the id. It identifies a message only when it is the address of the
// archive concerned: the own account in a chat, the room in a group.
QByteArray stanzaId(const QByteArray &by, const QByteArray &id)
{
    return "<stanza-id xmlns='urn:xmpp:sid:0' by='" + by + "' id='" + id + "'/>";
}

// An origin-id is written by the sending client, unlike a stanza-id, and so is present in the
// archive's copy too.
QByteArray originId(const QByteArray &id)
{
    return "<origin-id xmlns='urn:xmpp:sid:0' id='" + id + "'/>";
}

// Plays the server's part in step with a real client. A test logs in, answers the catch-up
// requests, and only then sends live stanzas or cuts the link, since the client's requests are
// read in the order in which they arrive.
class XmppImClientScriptedTest : public ::testing::Test
{
protected:
    XmppImConfig config() const { return server.clientConfig(); }

    // The client's login only starts the work and reports through the callback. The server's steps
    // therefore follow it here, and the event loop then runs until the callback has set done.
    bool login(XmppImClient &client)
    {
        bool done = false;
        bool ok = false;
        client.login(QStringLiteral("alice"), kScriptedPassword, [&](const QVariantMap &, const ImError &error) {
            done = true;
            ok = !error;
        });
        // The order matters: the connection is accepted first, then the server answers the
        // authentication, and only after that can the callback come. A step that fails skips the
        // rest.
        return server.accept() && server.login(kScriptedPassword, false) && QTest::qWaitFor([&] { return done; }, 5000) && ok;
    }

    using Archive = QList<QPair<QByteArray, QByteArray>>;

    // Wraps a stored message the way an archive returns it. The outer from names the archive's
    // owner, queryid ties the result to the client's query, and id is the message's place in the
    // archive. The message inside is passed on as it was given, so its archive id appears only on
    // the wrapper.
    static QByteArray archiveResult(const QByteArray &from, const QByteArray &queryId, const QByteArray &id, const QByteArray &m)
    {
        return "<message from='" + from + "' to='alice@exh.test/phone'><result xmlns='urn:xmpp:mam:2' queryid='" + queryId
            + "' id='" + id + "'><forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='" + stamp(kArchiveAgeS)
            + "'/>" + m + "</forwarded></result></message>";
    }

    // The server's side of the client's catch-up: the offline store's copies before the
    // answer to the client's ping, then the archive's (id, message) pairs; with a group, the
    // account's bookmarks name it, its room lets the client in and its archive hands over
    // roomArchive. Any other request is refused as by a server without that service.
    bool serveCatchUp(const QList<QByteArray> &offline, const Archive &archive, const QByteArray &group = {},
                      const Archive &roomArchive = {})
    {
        const QByteArray room = group + "@groups.exh.test";
        bool ownRead = false;
        // Without a group there is no room archive to wait for, so this half counts as done from
        // the start.
        bool roomRead = group.isEmpty();
        // Stops once the needed archives have been read, or after 20 requests, so that a client
        // that keeps asking for other things fails the test instead of hanging it.
        for (int i = 0; i < 20 && !(ownRead && roomRead); ++i) {
            const QByteArray iq = server.nextIq();
            if (iq.isEmpty())
                return false;
            const QByteArray id = FakeXmppServer::attributeOf(iq, "id");
            const QByteArray to = FakeXmppServer::attributeOf(iq, "to");
            if (iq.contains("urn:xmpp:ping")) {
                // The ten characters cut off are the closing message tag, which is put back after
                // the delay element. All the copies are written before the ping's answer, so the
                // client has received them by the time that answer arrives.
                for (const QByteArray &m : offline)
                    server.write(m.chopped(10) + "<delay xmlns='urn:xmpp:delay' from='exh.test' stamp='" + stamp(kOfflineAgeS) + "'/></message>");
                server.write("<iq type='result' from='exh.test' id='" + id + "'/>");
            } else if (iq.contains("urn:xmpp:mam:2")) {
                // A query to the own archive carries no to address; one to a room's archive names
                // the room.
                const bool ofRoom = !to.isEmpty();
                // The search starts at the query element, so that attributes of the surrounding iq
                // are not looked at.
                const QByteArray queryId = FakeXmppServer::attributeOf(iq.mid(iq.indexOf("<query")), "queryid");
                if (!ofRoom) {
                    // Records where the client resumes: "<after>" is seven characters long, so
                    // "<after>A1</after>" gives A1. A query without it leaves the value empty,
                    // which also clears what an earlier login recorded.
                    const qsizetype after = iq.indexOf("<after>");
                    ownArchiveAfter = after < 0 ? QByteArray() : iq.mid(after + 7, iq.indexOf("</after>") - after - 7);
                }
                const Archive &results = ofRoom ? roomArchive : archive;
                for (const auto &[archiveId, m] : results)
                    server.write(archiveResult(ofRoom ? room : "alice@exh.test", queryId, archiveId, m));
                // Names the last result as the position reached; an empty archive has none to
                // name.
                const QByteArray last = results.isEmpty() ? QByteArray() : "<last>" + results.last().first + "</last>";
                // Marked complete, so the client has no reason to ask for a further page.
                server.write("<iq type='result' id='" + id + "'" + (ofRoom ? " from='" + room + "'" : QByteArray())
                             + "><fin xmlns='urn:xmpp:mam:2' complete='true'><set xmlns='http://jabber.org/protocol/rsm'>"
                             + last + "</set></fin></iq>");
                (ofRoom ? roomRead : ownRead) = true;
            } else if (iq.contains("jabber:iq:private") && !group.isEmpty()) {
                // The room's answer to the join the bookmarks bring follows at once.
                server.write("<iq type='result' id='" + id + "'><query xmlns='jabber:iq:private'><groups xmlns='"
                             + XmppIm::kExtNs.toLatin1() + "'><group id='" + group + "'/></groups></query></iq>"
                             "<presence from='" + room + "/alice'><x xmlns='http://jabber.org/protocol/muc#user'>"
                             "<item affiliation='member' role='participant'/><status code='110'/></x></presence>");
            } else {
                // An error is sent instead of silence, so the client need not wait for an answer
                // that never comes. The address it asked is repeated as the sender, so that the
                // answer matches the request.
                server.write("<iq type='error' id='" + id + "'" + (to.isEmpty() ? QByteArray() : " from='" + to + "'")
                             + "><error type='cancel'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                               "</error></iq>");
            }
        }
        return ownRead && roomRead;
    }

    QTemporaryDir dir;
    FakeXmppServer server;
    QByteArray ownArchiveAfter; // where the last query of the own archive started
};

} // namespace

TEST_F(XmppImClientScriptedTest, EachMessageIsStoredOnceWhicheverWayItsCopiesCome)
{
    // Where a copy comes from: the offline store at login, the archive at login, the live
    // stream after it, or the archive at the login after a cut link.
    enum Way { Offline, Archive, Live, ArchiveAgain };
    // One delivery of a message. The archiveId is used for the two archive ways only, where it
    // goes on the result wrapper; an offline or live copy can carry its id only inside the stanza.
    struct Copy
    {
        Way way;
        QByteArray stanza;
        QByteArray archiveId = {};
    };
    const QByteArray own = "alice@exh.test";
    // The same message in different dress: plain is what the archive holds, kept adds the server's
    // stanza-id, and idless has no id attribute, so that only A1 can link it to the archive's
    // copy.
    const QByteArray plain = fromBob("m1", "one");
    const QByteArray kept = fromBob("m1", "one", stanzaId(own, "A1"));
    const QByteArray idless = fromBob({}, "one", stanzaId(own, "A1"));
    const QByteArray app = fromBob("o1", "one", originId("o1") + stanzaId(own, "A1"));
    const QByteArray appPlain = fromBob("o1", "one", originId("o1"));
    // Two different messages with the same stanza-ids, given by the sender and by the domain. A
    // client that believed either would take the second for a copy of the first and store one
    // message instead of two.
    const QByteArray forged1 = fromBob("m1", "one", stanzaId("bob@exh.test", "same") + stanzaId("exh.test", "same"));
    const QByteArray forged2 = fromBob("m2", "two", stanzaId("bob@exh.test", "same") + stanzaId("exh.test", "same"));
    // Prosody passes on a stanza-id by the recipient's account that the sender wrote, and puts
    // its own after it: Bob gave two messages the same one.
    const QByteArray forgedOwn1 = fromBob("m1", "one", stanzaId(own, "same") + stanzaId(own, "A1"));
    // Here the two messages share the first id by the own account and differ only in the last one,
    // A1 against A2, so taking the first would merge them.
    const QByteArray forgedOwn2 = fromBob("m2", "two", stanzaId(own, "same") + stanzaId(own, "A2"));
    const Copy archived1{Archive, fromBob("m1", "one"), "A1"};
    const Copy archived2{Archive, fromBob("m2", "two"), "A2"};
    const Copy archivedAgain1{ArchiveAgain, fromBob("m1", "one"), "A1"};
    const Copy archivedAgain2{ArchiveAgain, fromBob("m2", "two"), "A2"};
    const struct
    {
        const char *what;
        QList<Copy> copies;
        // The number of different messages, however many copies of each are delivered.
        int stored;
        // Checked only in cases with a second login. Empty means that the query must carry no
        // position: ids by the sender or the domain must not move it.
        const char *resumedAfter = ""; // the archive position the live copies left for the next login
    } cases[] = {
        {"no origin-id, the own server's stanza-id", {{Offline, kept}, {Archive, plain, "A1"}}, 1},
        {"no origin-id, no stanza-id", {{Offline, plain}, {Archive, plain, "A1"}}, 1},
        {"no origin-id, no stanza id attribute", {{Offline, idless}, {Archive, fromBob({}, "one"), "A1"}}, 1},
        {"three from an ordinary client",
         {{Offline, fromBob("m1", "one", stanzaId(own, "A1"))}, {Offline, fromBob("m2", "two", stanzaId(own, "A2"))},
          {Offline, fromBob("m3", "three", stanzaId(own, "A3"))}, {Archive, fromBob("m1", "one"), "A1"},
          {Archive, fromBob("m2", "two"), "A2"}, {Archive, fromBob("m3", "three"), "A3"}},
         3},
        {"the app's own, with origin-id", {{Offline, app}, {Archive, appPlain, "A1"}}, 1},
        {"live, then from the archive after a cut link", {{Live, kept}, {ArchiveAgain, plain, "A1"}}, 1, "A1"},
        {"the app's own, live then from the archive", {{Live, app}, {ArchiveAgain, appPlain, "A1"}}, 1, "A1"},
        {"stanza-ids by the sender and the domain are not the server's",
         {{Offline, forged1}, {Offline, forged2}, archived1, archived2},
         2},
        {"stanza-ids by the sender and the domain, live", {{Live, forged1}, {Live, forged2}, archivedAgain1, archivedAgain2}, 2},
        {"a stanza-id by the own account from the sender before the server's, offline",
         {{Offline, forgedOwn1}, {Offline, forgedOwn2}, archived1, archived2},
         2},
        {"a stanza-id by the own account from the sender before the server's, live",
         {{Live, forgedOwn1}, {Live, forgedOwn2}, archivedAgain1, archivedAgain2},
         2,
         "A2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory and client for each case, so that messages stored in one cannot be
        // taken for copies or counted in the next.
        QTemporaryDir data;
        XmppImClient client(config(), data.path());
        Heard heard;
        client.chatManager().addListener(&heard);
        // Picks the deliveries of one way and keeps their order, as the archive's last result
        // becomes its position.
        const auto copies = [&](Way way) {
            QList<QPair<QByteArray, QByteArray>> found;
            for (const Copy &copy : c.copies) {
                if (copy.way == way)
                    found.append({copy.archiveId, copy.stanza});
            }
            return found;
        };
        const auto stanzas = [](const QList<QPair<QByteArray, QByteArray>> &pairs) {
            QList<QByteArray> out;
            for (const auto &p : pairs)
                out.append(p.second);
            return out;
        };
        ASSERT_TRUE(login(client));
        ASSERT_TRUE(serveCatchUp(stanzas(copies(Offline)), copies(Archive)));
        // The catch-up has to be over before the live copies are sent, or they would not arrive as
        // live messages.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.offlineDone == 1; }, 5000));
        const auto live = stanzas(copies(Live));
        for (const QByteArray &m : live)
            server.write(m);
        // Waits until the live copies have been handled before the link may be cut. With no live
        // copies the condition holds at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.live == live.size(); }, 5000));
        if (!copies(ArchiveAgain).isEmpty()) {
            // No second login call is made: the client has to come back by itself, and the server
            // accepts and authenticates it again.
            server.drop();
            ASSERT_TRUE(server.accept());
            ASSERT_TRUE(server.login(kScriptedPassword, false));
            ASSERT_TRUE(serveCatchUp({}, copies(ArchiveAgain)));
            // The count goes on from the first login, so 2 means that the second catch-up is
            // finished and the archive's copies have been dealt with.
            ASSERT_TRUE(QTest::qWaitFor([&] { return heard.offlineDone == 2; }, 5000));
            EXPECT_EQ(ownArchiveAfter, QByteArray(c.resumedAfter));
        }
        const QList<ImMessage> stored = client.loadMessages(QStringLiteral("bob"), LLONG_MAX, 20);
        EXPECT_EQ(stored.size(), c.stored);
        // Each message came first from the offline store or live: one taken from the archive's
        // copy was dropped as a copy of another before.
        for (const ImMessage &m : stored) {
            // The line lies 540 seconds back. A copy from the offline store is stamped 60 seconds
            // ago and passes; one from the archive is stamped 600 seconds ago and fails.
            EXPECT_GT(m.timestamp, QDateTime::currentMSecsSinceEpoch() - (kArchiveAgeS - 60) * 1000LL)
                << "taken from the archive: " << m.bodies.value(0).text.toStdString();
        }
        // A dropped copy must not raise the unread count either.
        EXPECT_EQ(client.unreadMessagesCount(), c.stored);
        // The listener is declared after the client and so is destroyed before it; it is taken off
        // first, so that the client does not keep a pointer to it.
        client.chatManager().removeListener(&heard);
    }
}

TEST_F(XmppImClientScriptedTest, ARoomsMessageLiveAndFromTheRoomsArchiveIsStoredOnce)
{
    // In a room the room itself gives the ids; a stanza-id by the own account is not one there.
    const QByteArray room = "carol-g1@groups.exh.test";
    // Builds a message as the room passes it on: the sender is the room's address with Bob's
    // nickname as the resource, and the type is groupchat.
    const auto inRoom = [&](const QByteArray &id, const QByteArray &extra) {
        return "<message from='" + room + "/bob' to='alice@exh.test/phone' type='groupchat'"
            + (id.isEmpty() ? QByteArray() : " id='" + id + "'") + "><body>hello booth</body>" + extra + "</message>";
    };
    // In both cases the archive's copy has no stanza-id inside and comes with R1 on its wrapper.
    // In the second there is no id attribute either, so R1 is all that links the two copies.
    const struct
    {
        const char *what;
        QByteArray live;
        QByteArray archived;
    } cases[] = {
        {"with a stanza id attribute", inRoom("m1", stanzaId(room, "R1")), inRoom("m1", {})},
        {"without one", inRoom({}, stanzaId(room, "R1")), inRoom({}, {})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        XmppImClient client(config(), data.path());
        Heard heard;
        client.chatManager().addListener(&heard);
        ASSERT_TRUE(login(client));
        // The room's archive is still empty at this login; the bookmarks and the room's presence
        // bring the client into the group.
        ASSERT_TRUE(serveCatchUp({}, {}, "carol-g1", {}));
        server.write(c.live);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.live == 1; }, 5000));
        // The link is cut; at the next login the room's archive hands the message over again.
        server.drop();
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.login(kScriptedPassword, false));
        // The archive id equals the stanza-id that the room put on the live copy.
        ASSERT_TRUE(serveCatchUp({}, {}, "carol-g1", {{"R1", c.archived}}));
        // A message after the room's archive: once it is in, the archive's copy has been handled.
        server.write("<message from='" + room + "/bob' to='alice@exh.test/phone' type='groupchat' id='end'><body>end</body></message>");
        // Looks at the stored messages, since what is checked next is the store: the closing
        // message comes after the archive's copy on the same stream.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<ImMessage> rows = client.loadMessages(QStringLiteral("carol-g1"), LLONG_MAX, 20);
            return std::any_of(rows.cbegin(), rows.cend(), [](const ImMessage &m) { return m.bodies.value(0).text == QLatin1String("end"); });
        }, 5000));
        // These are the greeting and the closing message; a second copy of the greeting would make
        // three.
        EXPECT_EQ(client.loadMessages(QStringLiteral("carol-g1"), LLONG_MAX, 20).size(), 2);
        EXPECT_EQ(client.unreadMessagesCount(), 2);
        client.chatManager().removeListener(&heard);
    }
}

TEST_F(XmppImClientScriptedTest, AFailedUploadLeavesOnePlainWarningWithoutTheSlotsSecret)
{
    CapturingServer http;
    // A port on which nothing listens, so that a connection to it is refused at once and not left
    // to time out.
    const QString refusedPort = QString::number(unusedLoopbackPort());
    enum class Slot { Refused, Given };
    const struct
    {
        const char *what;
        Slot slot;
        // Zero where no HTTP answer plays a part, either because no slot is given or because
        // nobody listens.
        int status;
        int delayMs;
        bool nobodyListens;
        QStringList expected; // in the one line
    } cases[] = {
        {"slot refused", Slot::Refused, 0, 0, false, {QStringLiteral("upload.exh.test"), QStringLiteral("not-acceptable")}},
        {"PUT answered 413", Slot::Given, 413, 0, false, {QStringLiteral("127.0.0.1"), QStringLiteral("HTTP 413")}},
        {"PUT answered 500", Slot::Given, 500, 0, false, {QStringLiteral("127.0.0.1"), QStringLiteral("HTTP 500")}},
        {"nobody listens for the PUT", Slot::Given, 0, 0, true,
         {QStringLiteral("127.0.0.1:") + refusedPort, QStringLiteral("ConnectionRefused")}},
        {"PUT never answered", Slot::Given, 200, 2000, false, {QStringLiteral("127.0.0.1"), QStringLiteral("no progress")}},
    };
    // The client sends an image from a path, so a real file has to exist. It is made once and used
    // in all the cases.
    const QString picture = dir.filePath(QStringLiteral("stand.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is saved.
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reply needs a valid status even in the cases that never reach this server, so zero
        // becomes 200.
        http.setReply({c.status > 0 ? c.status : 200, "text/plain", "", {}, c.delayMs});
        QTemporaryDir data;
        XmppImConfig cfg = config();
        // The stall limit of 500 ms is shorter than the 2000 ms delay of the last case, so there
        // the client gives up before the 200 arrives. The other answers have no delay.
        cfg.uploadStallMs = 500;
        XmppImClient client(cfg, data.path());
        ASSERT_TRUE(login(client));
        // Answers the requests that follow a login, so that the next one read below belongs to the
        // upload.
        ASSERT_TRUE(serveCatchUp({}, {}));

        // Warnings: what a deployment's log shows by default.
        CriticalLog log(QtWarningMsg);
        // Stays empty until the callback runs, which tells "not finished yet" apart from "finished
        // without an error".
        std::optional<ImError> outcome;
        client.sendMessage(ImMessage::make(QStringLiteral("bob"), ImConversationType::Chat,
                                           ImMessageBody::imageBody(picture, QStringLiteral("stand.png"))),
                           [&](const ImMessage &, const ImError &error) { outcome = error; });
        // Discovery of the upload service, then the slot.
        QByteArray iq = server.nextIq();
        ASSERT_TRUE(iq.contains("disco#items")) << iq.constData();
        // Each answer repeats the id of its request, as XMPP requires, and leads to the next step:
        // the item named here is the address the client then asks for its features.
        server.write("<iq type='result' from='exh.test' id='" + FakeXmppServer::attributeOf(iq, "id")
                     + "'><query xmlns='http://jabber.org/protocol/disco#items'><item jid='upload.exh.test'/></query></iq>");
        iq = server.nextIq();
        ASSERT_TRUE(iq.contains("disco#info")) << iq.constData();
        server.write("<iq type='result' from='upload.exh.test' id='" + FakeXmppServer::attributeOf(iq, "id")
                     + "'><query xmlns='http://jabber.org/protocol/disco#info'><feature var='urn:xmpp:http:upload:0'/></query></iq>");
        iq = server.nextIq();
        ASSERT_TRUE(iq.contains("urn:xmpp:http:upload:0")) << iq.constData();
        // Both kinds of answer below need the id of the slot request.
        const QByteArray id = FakeXmppServer::attributeOf(iq, "id");
        if (c.slot == Slot::Refused) {
            server.write("<iq type='error' from='upload.exh.test' id='" + id + "'><error type='modify'>"
                         "<not-acceptable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        } else {
            // The two addresses differ only in who is behind them: the closed port, or the
            // capturing server that gives the prepared reply.
            const QByteArray base = c.nobodyListens ? "http://127.0.0.1:" + refusedPort.toLatin1() + "/" : http.baseUrl().toLatin1();
            // Confidential values are put in three places: the path, the query of the PUT address
            // and a request header. Each of them could slip into a log by way of a printed address
            // or request.
            server.write("<iq type='result' from='upload.exh.test' id='" + id + "'><slot xmlns='urn:xmpp:http:upload:0'>"
                         "<put url='" + base + "upload/s3cretpath/stand.png?token=t0ken-value'>"
                         "<header name='Authorization'>Bearer hush-hush</header></put>"
                         "<get url='" + base + "upload/s3cretpath/stand.png'/></slot></iq>");
        }
        // The wait is well above the stall limit, so the slowest case can still report its
        // failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        EXPECT_TRUE(outcome->isError());
        const QStringList lines = log.messages().filter(QStringLiteral("upload"));
        // One failed upload has to give one line, not one from each layer it passes through.
        ASSERT_EQ(lines.size(), 1) << qPrintable(log.joined());
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("exh.im.xmpp: "))) << qPrintable(lines.first());
        for (const QString &part : c.expected)
            EXPECT_TRUE(lines.first().contains(part)) << qPrintable(part) << " not in: " << qPrintable(lines.first());
        // The whole captured log is searched here, not just the line about the upload, since
        // another warning could give the values away as well.
        for (const char *secret : {"s3cretpath", "t0ken", "hush-hush", "Bearer"})
            EXPECT_FALSE(log.joined().contains(QLatin1String(secret))) << secret << " in: " << qPrintable(log.joined());
    }
}
