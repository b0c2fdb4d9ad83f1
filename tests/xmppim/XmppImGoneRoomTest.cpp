// Rooms that are not there: a destroyed group or a never-made room is never made again by
// a join (ejabberd makes a room on any join; Prosody answers "gone" for a destroyed one).
#include <gtest/gtest.h>

#include "XmppWorld.h"

TEST(XmppImGoneRooms, AJoinNeverMakesAGroupOrChatroomThatIsNotThere)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));

    const auto [group, createError] = XmppWorld::createGroup(a, QStringLiteral("short-lived"), {bob});
    ASSERT_FALSE(createError.isError()) << createError.code;
    ASSERT_TRUE(waitUntil([&] { return b.groupList().size() == 1; }, 10000));

    // Destroyed while Bob is away: back, his device finds it gone and forgets it.
    ASSERT_FALSE(XmppWorld::logoff(b).isError());
    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { a.destroyGroup(group.groupId, done); }).isError());
    lb.events.clear();
    ASSERT_FALSE(XmppWorld::login(b, bob).isError());
    const QString left = QStringLiteral("leftGroup:%1:%2").arg(group.groupId).arg(int(ImLeaveReason::Destroyed));
    ASSERT_TRUE(waitUntil([&] { return lb.count(left) == 1; }, 10000)) << lb.events.join(' ').toStdString();
    EXPECT_TRUE(b.groupList().isEmpty());

    // Nobody brings it back by joining, nor a group or chat room that never was.
    const QString never = alice + QStringLiteral("-123456789");
    for (const QString &id : {group.groupId, never}) {
        const auto [none, joinError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { c.joinPublicGroup(id, done); });
        EXPECT_TRUE(joinError.is(ImErrorCode::GroupNotFound)) << id.toStdString() << " " << joinError.code;
        EXPECT_TRUE(c.groupList().isEmpty());
        const auto [info, infoError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { a.fetchGroupInfo(id, false, done); });
        EXPECT_TRUE(infoError.isError()) << id.toStdString() << " exists again, owned by " << info.owner.toStdString();
    }
    const auto [room, roomError] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { c.joinChatroom(QStringLiteral("nosuchroom"), done); });
    EXPECT_TRUE(roomError.is(ImErrorCode::ChatroomNotFound)) << roomError.code;
    const auto [again, againError] = ImWorld::await<ImChatroom>([&](ImCompletion<ImChatroom> done) { c.joinChatroom(QStringLiteral("nosuchroom"), done); });
    EXPECT_TRUE(againError.is(ImErrorCode::ChatroomNotFound)) << "the first join left a room behind: " << againError.code;
}

TEST(XmppImGoneRooms, AGroupDestroyedWhileAMembersAppIsClosedIsDroppedAtItsNextStart)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    const auto [group, createError] = XmppWorld::createGroup(a, QStringLiteral("short-lived"), {bob},
                                                             ImGroupStyle::PrivateOnlyOwnerInvite);
    ASSERT_FALSE(createError.isError()) << createError.code;
    ASSERT_TRUE(waitUntil([&] { return b.groupList().size() == 1; }, 10000));

    // Bob's app quits logged in: the room's notice of its end reaches no device of his.
    b.setAutoLoginEnabled(true);
    const QString bobsPhone = world.quitApp(b);
    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { a.destroyGroup(group.groupId, std::move(done)); }).isError());

    // Started again, the automatic login finds the group gone and drops it for all his devices.
    XmppImClient &phone = world.startApp(bobsPhone);
    RecordingListener &events = world.listenerOf(phone);
    const QString left = QStringLiteral("leftGroup:%1:%2").arg(group.groupId).arg(int(ImLeaveReason::Destroyed));
    ASSERT_TRUE(waitUntil([&] { return events.count(left) == 1; }, 10000)) << events.events.join(' ').toStdString();
    EXPECT_EQ(events.count(QStringLiteral("didAutoLogin:0")), 1);
    EXPECT_TRUE(phone.groupList().isEmpty());

    // One device at a time (a fixed resource): the tablet after the phone.
    ASSERT_FALSE(XmppWorld::logoff(phone).isError());
    XmppImClient &tablet = world.device(bob + QStringLiteral("-tablet"));
    ASSERT_FALSE(XmppWorld::login(tablet, bob).isError());
    const auto [mine, listError] = ImWorld::await<QList<ImGroup>>([&](ImCompletion<QList<ImGroup>> done) { tablet.fetchMyGroups(done); });
    ASSERT_FALSE(listError.isError());
    EXPECT_TRUE(mine.isEmpty()) << mine.value(0).groupId.toStdString();
}
