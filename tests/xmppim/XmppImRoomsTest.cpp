// Group history kept by each group's room, and the deployment's open chat rooms, on the
// private server.
#include <gtest/gtest.h>

#include <QSet>

#include <climits>

#include "XmppWorld.h"
#include "im/ImChatListener.h"
#include "im/xmpp/XmppImMapping.h"

namespace {

// The whole list comes back, so comparing it checks order and repeats as well as content. The
// tests expect the oldest message first. A message with no body counts as an empty text, because
// value(0) falls back to a default body instead of failing.
QStringList textsIn(const XmppImClient &client, const QString &chatter)
{
    QStringList texts;
    for (const ImMessage &m : client.loadMessages(chatter, LLONG_MAX, 100))
        texts.append(m.bodies.value(0).text);
    return texts;
}

// The set folds equal ids together, so a result below the number of loaded messages means that two
// of them share an id.
int distinctIds(const XmppImClient &client, const QString &chatter)
{
    QSet<QString> ids;
    for (const ImMessage &m : client.loadMessages(chatter, LLONG_MAX, 100))
        ids.insert(m.messageId);
    return int(ids.size());
}

// Uses EXPECT because gtest's ASSERT macros only work in functions that return void. After a
// failure the caller therefore still runs on, with whatever group came back.
ImGroup makeGroup(XmppImClient &owner, const QString &subject, const QStringList &invitees)
{
    // The style is left at its default, PublicOpenJoin. Carol's later joinPublicGroup, without an
    // invitation, relies on that.
    const auto [group, error] = XmppWorld::createGroup(owner, subject, invitees);
    EXPECT_FALSE(error.isError()) << error.code << error.description.toStdString();
    return group;
}

ImMessage groupText(const QString &groupId, const QString &text)
{
    return ImMessage::make(groupId, ImConversationType::GroupChat, ImMessageBody::textBody(text));
}

XmlElement mucChild(const QString &name, const QString &ns)
{
    return XmlElement(name, ns);
}

// Who left which chat room, as another occupant hears it.
struct LeaveListener : ImChatListener
{
    QStringList left;
    // Records one string per departure, such as "t3hall:t3alice" for room t3hall and user t3alice.
    // The chat room test looks for exactly this form.
    void chatroomOccupantDidLeave(const ImChatroom &room, const QString &username) override
    {
        left.append(room.chatroomId + QLatin1Char(':') + username);
    }
};

} // namespace

TEST(XmppImRooms, GroupHistoryIsCaughtUpPerRoomOnceByNewDevicesAndLateMembers)
{
    // Must come first: the macro declares world, and it ends the test early when the server is not
    // installed or did not start.
    REQUIRE_XMPP_SERVER();
    // person() returns only after the login and a wait for the first catch-up, so what the
    // listeners record next comes from this test. The bindings refer to objects owned by world.
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));

    const ImGroup one = makeGroup(a, QStringLiteral("一号群"), {bob});
    const ImGroup two = makeGroup(a, QStringLiteral("二号群"), {bob});
    // Both invitations must have reached Bob before the first text; otherwise one-1 could come to
    // him as history instead of live.
    ASSERT_TRUE(waitUntil([&] { return b.groupList().size() == 2; }, 10000)) << lb.events.join(' ').toStdString();
    ASSERT_FALSE(XmppWorld::send(a, groupText(one.groupId, QStringLiteral("one-1"))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 1; }));
    ASSERT_FALSE(XmppWorld::send(b, groupText(one.groupId, QStringLiteral("one-2 from bob"))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 1; }));

    // Bob away: the groups go on without him.
    ASSERT_FALSE(XmppWorld::logoff(b).isError());
    // The two rooms are interleaved on purpose, so catching up on one must not disturb the place
    // reached in the other. Each send is awaited, which fixes the order within a room.
    for (const auto &[group, text] : {std::pair{one.groupId, "one-3"}, std::pair{two.groupId, "two-1"}, std::pair{one.groupId, "one-4"}})
        ASSERT_FALSE(XmppWorld::send(a, groupText(group, QString::fromLatin1(text))).second.isError());

    // His phone comes back and gets what it missed, once.
    ASSERT_FALSE(XmppWorld::login(b, bob).isError());
    ASSERT_TRUE(waitUntil([&] { return textsIn(b, one.groupId).size() == 4 && textsIn(b, two.groupId).size() == 1; }, 10000))
        << textsIn(b, one.groupId).join(',').toStdString();
    // The wait above ends as soon as the counts match. Running the remaining events gives a late
    // second copy the chance to show before the lists are compared.
    drainEvents();
    EXPECT_EQ(textsIn(b, one.groupId), (QStringList{"one-1", "one-2 from bob", "one-3", "one-4"}));
    EXPECT_EQ(textsIn(b, two.groupId), QStringList{"two-1"});
    // Both lists are added up, so it does not matter which of them a missed message lands in. The
    // four are one-1, one-3, two-1 and one-4; Bob's own one-2 must not be counted.
    EXPECT_EQ(lb.received.size() + lb.offline.size(), 4) << "one-1 live, then the three missed ones";

    // A new device reads each room from its start; Bob's own message is his.
    ASSERT_FALSE(XmppWorld::logoff(b).isError());
    // A new device name means a new, empty data folder, so nothing the phone stored can help here
    // and all five texts have to come from the server.
    XmppImClient &tablet = world.device(QStringLiteral("bob-tablet"));
    ASSERT_FALSE(XmppWorld::login(tablet, bob).isError());
    ASSERT_TRUE(waitUntil([&] { return textsIn(tablet, one.groupId).size() == 4 && textsIn(tablet, two.groupId).size() == 1; }, 10000))
        << textsIn(tablet, one.groupId).join(',').toStdString();
    const QList<ImMessage> onTablet = tablet.loadMessages(one.groupId, LLONG_MAX, 100);
    EXPECT_EQ(onTablet.at(1).from, bob);
    EXPECT_EQ(onTablet.at(0).from, alice);
    EXPECT_EQ(onTablet.at(0).messageType, ImConversationType::GroupChat);

    // Once: a reconnect reads only what is new.
    ASSERT_FALSE(XmppWorld::logoff(tablet).isError());
    // Both of Bob's devices are logged off now, so one-5 can reach the tablet only through
    // catch-up.
    ASSERT_FALSE(XmppWorld::send(a, groupText(one.groupId, QStringLiteral("one-5"))).second.isError());
    ASSERT_FALSE(XmppWorld::login(tablet, bob).isError());
    ASSERT_TRUE(waitUntil([&] { return textsIn(tablet, one.groupId).size() == 5; }, 10000));
    drainEvents();
    EXPECT_EQ(textsIn(tablet, one.groupId), (QStringList{"one-1", "one-2 from bob", "one-3", "one-4", "one-5"}));
    EXPECT_EQ(distinctIds(tablet, one.groupId), 5);
    // Nothing new was said in this room. A second read from its start would show up as a repeated
    // text.
    EXPECT_EQ(textsIn(tablet, two.groupId).size(), 1);

    // A member who joins later finds what was said before.
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));
    const auto [joined, joinError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { c.joinPublicGroup(two.groupId, done); });
    ASSERT_FALSE(joinError.isError()) << joinError.code;
    ASSERT_TRUE(waitUntil([&] { return textsIn(c, two.groupId).size() == 1; }, 10000));
    drainEvents();
    EXPECT_EQ(textsIn(c, two.groupId), QStringList{"two-1"});
    EXPECT_TRUE(textsIn(c, one.groupId).isEmpty()) << "only the rooms she is in";
}

// In XMPP, entering a room that does not exist normally creates it, so a careless join would leave
// the user in a new, empty group.
TEST(XmppImRooms, AGroupThatIsNotThereCannotBeJoinedIntoBeing)
{
    REQUIRE_XMPP_SERVER();
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    const QString missing = world.name(QStringLiteral("alice")) + QStringLiteral("-123456789");
    // The second attempt matters most: had the first one created the room, this one would find it
    // and succeed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto [group, error] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { b.joinPublicGroup(missing, done); });
        EXPECT_TRUE(error.is(ImErrorCode::GroupNotFound)) << "attempt " << attempt << ": " << error.code;
    }
    drainEvents();
    EXPECT_TRUE(b.groupList().isEmpty());
}

TEST(XmppImRooms, OpenChatroomJoinMessageLeaveAndKick)
{
    REQUIRE_XMPP_SERVER();
    // The deployment makes the room: its staff account creates it as an instant room.
    auto [staff, staffName, ls] = world.person(QStringLiteral("staff"));
    const QString roomId = world.name(QStringLiteral("hall"));
    const QString roomJid = roomId + QStringLiteral("@") + world.server.roomsDomain();
    // Entering an unknown room creates it with the sender as owner. It stays locked to others
    // until the owner configures it.
    staff.stream().send(XmlElement(QStringLiteral("presence"))
                            .withAttribute(QStringLiteral("to"), roomJid + QLatin1Char('/') + staffName)
                            .withChild(mucChild(QStringLiteral("x"), XmppIm::kMucNs)));
    bool configured = false;
    // An empty submitted form accepts the default settings and unlocks the room. Alice and Bob can
    // join only after the result has arrived.
    staff.stream().sendIq(XmlElement(QStringLiteral("iq"))
                              .withAttribute(QStringLiteral("type"), QStringLiteral("set"))
                              .withAttribute(QStringLiteral("to"), roomJid)
                              .withChild(mucChild(QStringLiteral("query"), XmppIm::kMucOwnerNs)
                                             .withChild(mucChild(QStringLiteral("x"), XmppIm::kDataNs).withAttribute(QStringLiteral("type"), QStringLiteral("submit")))),
                          [&](const XmlElement &reply) { configured = reply.attribute(QStringLiteral("type")) == QLatin1String("result"); });
    ASSERT_TRUE(waitUntil([&] { return configured; }));

    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    for (XmppImClient *client : {&a, &b}) {
        const auto [room, error] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { client->joinChatroom(roomId, done); });
        ASSERT_FALSE(error.isError()) << error.code;
        EXPECT_EQ(room.chatroomId, roomId);
    }
    const auto [again, twice] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { b.joinChatroom(roomId, done); });
    EXPECT_TRUE(twice.is(ImErrorCode::ChatroomAlreadyJoined)) << twice.code;

    const ImMessage hello = ImMessage::make(roomId, ImConversationType::ChatRoom, ImMessageBody::textBody(QStringLiteral("大家好")));
    ASSERT_FALSE(XmppWorld::send(b, hello).second.isError());
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 1; }));
    EXPECT_EQ(la.received.first().messageType, ImConversationType::ChatRoom);
    EXPECT_EQ(la.received.first().conversationChatter, roomId);
    EXPECT_EQ(la.received.first().from, bob);

    // Alice leaves: Bob's next message reaches the staff, not her.
    LeaveListener bobHears;
    b.addListener(&bobHears);
    const auto [left, leaveError] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { a.leaveChatroom(roomId, done); });
    ASSERT_FALSE(leaveError.isError()) << leaveError.code;
    // Waiting until Bob hears of the departure makes sure his next message is sent after Alice is
    // out of the room.
    ASSERT_TRUE(waitUntil([&] { return bobHears.left.contains(roomId + QLatin1Char(':') + alice); }));
    // bobHears is a local that is destroyed before world and its clients, so it is taken off while
    // it still exists.
    b.removeListener(&bobHears);
    // The staff account also sits in the room and may have received the earlier greeting, so the
    // check counts from here instead of from zero.
    const qsizetype staffHad = ls.received.size();
    ASSERT_FALSE(XmppWorld::send(b, ImMessage::make(roomId, ImConversationType::ChatRoom, ImMessageBody::textBody(QStringLiteral("still here")))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return ls.received.size() == staffHad + 1; }));
    drainEvents();
    // Still only the greeting, even after the staff received the later message and the pending
    // events ran.
    EXPECT_EQ(la.received.size(), 1);

    // The staff kicks Bob: he is told he was removed, and may come back.
    bool kicked = false;
    // Setting an occupant's role to none is a kick, not a ban. The occupant is addressed by nick,
    // so this relies on the client entering rooms under the full user name.
    staff.stream().sendIq(XmlElement(QStringLiteral("iq"))
                              .withAttribute(QStringLiteral("type"), QStringLiteral("set"))
                              .withAttribute(QStringLiteral("to"), roomJid)
                              .withChild(mucChild(QStringLiteral("query"), XmppIm::kMucAdminNs)
                                             .withChild(XmlElement(QStringLiteral("item"))
                                                            .withAttribute(QStringLiteral("nick"), bob)
                                                            .withAttribute(QStringLiteral("role"), QStringLiteral("none")))),
                          [&](const XmlElement &reply) { kicked = reply.attribute(QStringLiteral("type")) == QLatin1String("result"); });
    ASSERT_TRUE(waitUntil([&] { return kicked; }));
    // The staff's reply and Bob's notice travel over different connections, so each needs its own
    // wait.
    ASSERT_TRUE(waitUntil([&] { return lb.count(QStringLiteral("kicked:%1:%2").arg(roomId).arg(int(ImLeaveReason::BeRemoved))) == 1; }))
        << lb.events.join(' ').toStdString();
    // Also shows that the kick cleared Bob's joined state; otherwise this would fail with
    // ChatroomAlreadyJoined, as his repeated join did above.
    const auto [back, backError] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { b.joinChatroom(roomId, done); });
    EXPECT_FALSE(backError.isError()) << backError.code;

    // A room the deployment never made is not found, and is not made by asking.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto [none, missing] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) {
            a.joinChatroom(world.name(QStringLiteral("nowhere")), done);
        });
        EXPECT_TRUE(missing.is(ImErrorCode::ChatroomNotFound)) << "attempt " << attempt << ": " << missing.code;
    }
}
