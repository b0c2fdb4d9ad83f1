// Groups as persistent rooms on the private Prosody: creation with an invitation, chat in
// the group, and the server's rights (a ban keeps a user out; a member cannot ban).
#include <gtest/gtest.h>

#include "XmppWorld.h"

// Alice owns an open group, Bob gets in by invitation, and Carol is banned without ever having
// been a member. Carol's exclusion is checked from two sides: by the errors she gets, and by what
// the listeners hold afterwards.
TEST(XmppImGroups, InvitedMemberChatsAndABannedUserStaysOut)
{
    REQUIRE_XMPP_SERVER();
    // person() hands back the client, the account's id and the listener that records what the
    // client reports, in that order.
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [b, bob, lb] = world.person(QStringLiteral("bob"));
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));

    ImGroupStyleSetting setting;
    // Open to anyone but the banned: the server then tells a ban from a missing membership.
    setting.style = ImGroupStyle::PublicOpenJoin;
    const auto [group, createError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) {
        a.createGroup(QStringLiteral("展会交流群"), QStringLiteral("desc"), {bob}, QStringLiteral("welcome"), setting, done);
    });
    ASSERT_FALSE(createError.isError()) << createError.code << createError.description.toStdString();
    EXPECT_TRUE(group.groupId.startsWith(alice + QLatin1Char('-'))) << group.groupId.toStdString();
    EXPECT_EQ(group.owner, alice);
    // The invited user is listed from the start, after the owner, before Bob's client is known to
    // have heard of the group.
    EXPECT_EQ(group.occupants, (QStringList{alice, bob}));

    // The completion above speaks for Alice's client only. Bob's learns of the group on its own,
    // so his list is polled before anything is sent to him.
    ASSERT_TRUE(waitUntil([&] { return b.groupList().size() == 1; }, 10000)) << lb.events.join(' ').toStdString();
    EXPECT_EQ(lb.count(QStringLiteral("invited:%1:%2").arg(group.groupId, alice)), 1);
    EXPECT_EQ(b.groupList().first().subject, QStringLiteral("展会交流群"));

    const ImMessage hello = ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(QStringLiteral("hello group")));
    ASSERT_FALSE(XmppWorld::send(a, hello).second.isError());
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 1; }));
    EXPECT_EQ(lb.received.first().messageType, ImConversationType::GroupChat);
    // In a group the conversation is keyed by the group's id, and the person who wrote is told
    // apart by groupSenderName.
    EXPECT_EQ(lb.received.first().conversationChatter, group.groupId);
    EXPECT_EQ(lb.received.first().groupSenderName, alice);
    ASSERT_FALSE(XmppWorld::send(b, ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(QStringLiteral("hi")))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return la.received.size() == 1; }));
    EXPECT_EQ(la.received.first().from, bob);
    // A wait can only prove that something came. Pending events are run first, so that an echo of
    // Bob's own message would already be counted.
    drainEvents();
    EXPECT_TRUE(lb.received.size() == 1) << "the sender's own copy is not a new message";

    // A member's ban is refused by the server.
    const auto [unchanged, memberBan] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { b.blockOccupants({carol}, group.groupId, done); });
    EXPECT_TRUE(memberBan.is(ImErrorCode::PermissionDenied)) << memberBan.code;

    // The same call as Bob's, now from the owner. The list holding exactly Carol also shows that a
    // user outside the group can be banned.
    const auto [banned, banError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { a.blockOccupants({carol}, group.groupId, done); });
    ASSERT_FALSE(banError.isError()) << banError.code;
    EXPECT_EQ(banned.bans, QStringList{carol});

    // The group is open, so a missing membership cannot be what stops her: the error has to name
    // the ban.
    const auto [none, joinError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { c.joinPublicGroup(group.groupId, done); });
    EXPECT_TRUE(joinError.is(ImErrorCode::MemberBanned)) << joinError.code;
    // Carol sends without having joined. Only the failure is checked here, not which error it is.
    const auto [refused, sendError] = XmppWorld::send(c, ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(QStringLiteral("let me in"))));
    EXPECT_TRUE(sendError.isError());
    // Sent after Carol's attempt, this message is the marker: once Bob has it, hers would have had
    // its chance to arrive too.
    ASSERT_FALSE(XmppWorld::send(a, ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(QStringLiteral("after the ban")))).second.isError());
    ASSERT_TRUE(waitUntil([&] { return lb.received.size() == 2; }));
    drainEvents();
    EXPECT_TRUE(lc.received.isEmpty());
    // The one message is Bob's "hi" from before the ban.
    EXPECT_EQ(la.received.size(), 1) << "carol's message did not reach the group";
}

// The application goes through three hands: Carol's request completes, Alice's listener hears it,
// and only Alice's acceptance makes Carol a member. Each side is waited for separately, since one
// client's completion says nothing about the other's state.
TEST(XmppImGroups, ApplicationAcceptedByTheOwnerThenTheMemberLeaves)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));

    const ImGroup group = XmppWorld::createGroup(a, QStringLiteral("approval"), {}, ImGroupStyle::PublicJoinNeedApproval).first;
    // Taking .first drops the error of the creation, so an empty id is what shows a failure here.
    ASSERT_FALSE(group.groupId.isEmpty());

    const auto [asked, applyError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) {
        c.applyJoinPublicGroup(group.groupId, QStringLiteral("approval"), QStringLiteral("let me in"), done);
    });
    // Success means that the application was made, not that Carol is in.
    ASSERT_FALSE(applyError.isError()) << applyError.code;
    // The event carries the group's id, its name, the applicant and the reason, so one string
    // comparison checks all four.
    const QString applyEvent = QStringLiteral("apply:%1:approval:%2:let me in").arg(group.groupId, carol);
    ASSERT_TRUE(waitUntil([&] { return la.count(applyEvent) == 1; })) << la.events.join(' ').toStdString();

    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { a.acceptJoinApplication(group.groupId, carol, done); }).isError());
    ASSERT_TRUE(waitUntil([&] { return lc.count(QStringLiteral("applyAccepted:") + group.groupId) == 1; }, 10000));
    // Stops the test on an empty list, because first() in the next line needs an element.
    ASSERT_EQ(c.groupList().size(), 1);
    EXPECT_EQ(c.groupList().first().occupants, (QStringList{alice, carol}));

    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { c.leaveGroup(group.groupId, done); }).isError());
    EXPECT_TRUE(c.groupList().isEmpty());
    // Carol's own list is empty as soon as her call completes, but Alice's client has to hear of
    // it from the server. One copy of the list is taken, so that the size check guards the first()
    // beside it.
    ASSERT_TRUE(waitUntil([&] {
        const QList<ImGroup> groups = a.groupList();
        return groups.size() == 1 && groups.first().occupants == QStringList{alice};
    }, 10000));
    // The owner cannot leave its own group.
    EXPECT_TRUE(ImWorld::awaitDone([&](ImDone done) { a.leaveGroup(group.groupId, done); }).is(ImErrorCode::PermissionDenied));
}
