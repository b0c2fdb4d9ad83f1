// Group rights are the service's: owners, styles, bans, member limits, applications.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/im/ImTestSupport.h"

namespace {

// Drives group operations through three clients and checks both the error each call ends with and
// what the other clients are told. The cases are parameterised by backend, so user ids come from
// the world and effects on another client are waited for. A case usually starts with create, which
// returns once the invitees see the group, and uses send to turn the outcome of one message into
// an ImError. Refused calls are mixed in with permitted ones, so a refusal must also leave the
// group as it was.
class ImGroupTest : public ImBackendTest
{
protected:
    // Only bob and carol can be invitees, because bob is looked for on b and anybody else on c.
    // The checks are EXPECTs because a fatal gtest assertion cannot be used in a function that
    // returns a value, so the caller carries on with the returned group even after a failure.
    ImGroup create(ImChatManager &creator, ImGroupStyle style, const QStringList &invitees = {}, int limit = 200)
    {
        auto [group, error] = ImWorld::await<ImGroup>([&](auto done) {
            creator.createGroup("Fair", "about the fair", invitees, "welcome", {style, limit}, done);
        });
        EXPECT_FALSE(error) << error.description.toStdString();
        // Invitees are members once their device has the group: at once on the embedded
        // service, after their device took the invitation and joined on a server.
        for (const QString &invitee : invitees)
            EXPECT_TRUE(waitForGroup(invitee == bob ? b : c, group.groupId)) << invitee.toStdString();
        return group;
    }
    // Asks for the member's list afresh on each pass, since the group may turn up there only after
    // a round trip. Gives false when kWaitMs runs out.
    bool waitForGroup(ImChatManager &member, const QString &groupId)
    {
        return waitUntil([&] {
            const QList<ImGroup> groups = member.groupList();
            return std::any_of(groups.cbegin(), groups.cend(), [&](const ImGroup &g) { return g.groupId == groupId; });
        }, ImWorld::kWaitMs);
    }
    ImError send(ImChatManager &from, const QString &groupId)
    {
        RecordingListener &events = world.listenerOf(from);
        // The count before sending is also the index of the new entry: with 2 results already
        // recorded, the wait is for a third and index 2 is returned. This keeps earlier sends of
        // the same client out of the answer. If nothing is added in time, value() gives a
        // default-constructed ImError instead of reading past the end.
        const qsizetype before = events.sendErrors.size();
        from.sendMessage(ImMessage::make(groupId, ImConversationType::GroupChat, ImMessageBody::textBody("hi")));
        waitUntil([&] { return events.sendErrors.size() > before; });
        return events.sendErrors.value(before);
    }

    ImChatManager &a = world.person("3001");
    ImChatManager &b = world.person("3002");
    ImChatManager &c = world.person("3003");
    // Ids in the form the backend uses, for comparing with owners, occupants and senders; the
    // short numbers only name accounts to the world.
    const QString owner = world.id("3001");
    const QString bob = world.id("3002");
    const QString carol = world.id("3003");
};
IM_BACKEND_TEST_SUITE(ImGroupTest);

// A case the XMPP client does not meet yet on a server; the reason says what is missing.
#define SKIP_OVER_XMPP_FOR_NOW(reason)                                                                     \
    if (!world.service)                                                                                   \
    GTEST_SKIP() << "not met over XMPP yet: " << reason

TEST_P(ImGroupTest, ApplicationToAStyle2GroupReachesTheOwner)
{
    const ImGroup group = create(a, ImGroupStyle::PublicJoinNeedApproval);
    EXPECT_TRUE(group.isPublic);
    EXPECT_EQ(group.owner, owner);
    EXPECT_EQ(group.occupants, QStringList{owner});

    // Joining without approval is refused by the service.
    auto [joined, joinError] = ImWorld::await<ImGroup>([&](auto done) { b.joinPublicGroup(group.groupId, done); });
    EXPECT_TRUE(joinError.is(ImErrorCode::PermissionDenied));

    auto [applied, applyError] = ImWorld::await<ImGroup>(
        [&](auto done) { b.applyJoinPublicGroup(group.groupId, "Fair", "let me in", done); });
    ASSERT_FALSE(applyError);
    RecordingListener &ownerEvents = world.listenerOf(a);
    // The recorded event holds the group id, the group's subject, the applicant and the reason, in
    // that order.
    const QString expected = QStringLiteral("apply:%1:Fair:%2:let me in").arg(group.groupId, bob);
    ASSERT_TRUE(waitUntil([&] { return ownerEvents.count(expected) == 1; }));

    // Only the owner answers; an accepted applicant becomes a member.
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { c.acceptJoinApplication(group.groupId, bob, done); })
                    .is(ImErrorCode::PermissionDenied));
    // The refused attempt by c must have left the application open, or the owner would have
    // nothing to accept here.
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.acceptJoinApplication(group.groupId, bob, done); }));
    RecordingListener &applicant = world.listenerOf(b);
    ASSERT_TRUE(waitUntil([&] { return applicant.count("applyAccepted:" + group.groupId) == 1; }));
    ASSERT_EQ(b.groupList().size(), 1);
    // List equality includes the order: the owner comes first, then members as they joined.
    EXPECT_EQ(b.groupList()[0].occupants, (QStringList{owner, bob}));
}

TEST_P(ImGroupTest, ApplicationToAnOfflineOwnerWaitsAndCanBeRefused)
{
    const ImGroup group = create(a, ImGroupStyle::PublicJoinNeedApproval);
    // The owner is logged off before b applies, so the application has to be kept and handed over
    // at the login below.
    ASSERT_FALSE(ImWorld::logoff(a));
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { b.applyJoinPublicGroup(group.groupId, "", "", done); }).second));
    ASSERT_FALSE(world.loginAs(a, "3001"));
    RecordingListener &ownerEvents = world.listenerOf(a);
    // The application was sent with an empty name, yet Fair is expected: the subject reported is
    // that of the group itself. The empty reason leaves nothing after the last colon.
    ASSERT_TRUE(waitUntil([&] { return ownerEvents.count(QStringLiteral("apply:%1:Fair:%2:").arg(group.groupId, bob)) == 1; }));

    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.rejectJoinApplication(group.groupId, bob, "full", done); }));
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(b).count("applyRejected:" + group.groupId + ":full") == 1; }));
    EXPECT_TRUE(b.groupList().isEmpty());
}

TEST_P(ImGroupTest, BannedMemberCannotSendOrComeBack)
{
    const ImGroup group = create(a, ImGroupStyle::PrivateOnlyOwnerInvite, {bob, carol});
    EXPECT_FALSE(send(b, group.groupId));
    // Fatal, because the next line indexes the list. On c, groupId names the conversation, so the
    // member who wrote is found in groupSenderName.
    ASSERT_TRUE(waitUntil([&] { return world.listenerOf(c).received.size() == 1; }));
    EXPECT_EQ(world.listenerOf(c).received[0].groupSenderName, bob);

    // Members cannot ban; the owner can.
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { c.blockOccupants({bob}, group.groupId, done); }).second
                     .is(ImErrorCode::PermissionDenied)));
    auto [banned, error] = ImWorld::await<ImGroup>([&](auto done) { a.blockOccupants({bob}, group.groupId, done); });
    ASSERT_FALSE(error);
    // A ban does two things at once: it puts the member on the ban list and takes him out of the
    // occupants.
    EXPECT_EQ(banned.bans, QStringList{bob});
    EXPECT_FALSE(banned.occupants.contains(bob));
    // The last number of leftGroup is the reason: 1 after this ban, while a dissolved group gives
    // 2 in OpenGroupJoinLeaveAndDestroy.
    ASSERT_TRUE(waitUntil([&] {
        return world.listenerOf(b).count(QStringLiteral("leftGroup:%1:1").arg(group.groupId)) == 1;
    }));

    // By now b is not an occupant either, but the ban is what has to be reported, not the missing
    // membership.
    EXPECT_TRUE(send(b, group.groupId).is(ImErrorCode::MemberBanned));
    // The ban binds the owner's invitations too; it has to be lifted before b can be added.
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { a.addOccupants({bob}, group.groupId, "", done); }).second
                     .is(ImErrorCode::MemberBanned)));
    auto [bans, bansError] = ImWorld::await<QStringList>([&](auto done) { a.fetchGroupBans(group.groupId, done); });
    EXPECT_EQ(bans, QStringList{bob});
    EXPECT_TRUE((ImWorld::await<QStringList>([&](auto done) { c.fetchGroupBans(group.groupId, done); }).second
                     .is(ImErrorCode::PermissionDenied)));

    // Lifting the ban lets the owner invite again.
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { a.unblockOccupants({bob}, group.groupId, done); }).second));
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { a.addOccupants({bob}, group.groupId, "", done); }).second));
    EXPECT_FALSE(send(b, group.groupId));
}

TEST_P(ImGroupTest, StylesDecideWhoMayInviteAndTheLimitHolds)
{
    struct Case
    {
        ImGroupStyle style;
        bool memberMayInvite;
    };
    // Each style gets a new group, so carol is never a member already when bob tries to add her,
    // and an earlier success cannot influence a later style.
    for (const Case &cs : {Case{ImGroupStyle::PrivateOnlyOwnerInvite, false},
                           Case{ImGroupStyle::PrivateMemberCanInvite, true},
                           Case{ImGroupStyle::PublicJoinNeedApproval, false},
                           Case{ImGroupStyle::PublicOpenJoin, false}}) {
        const ImGroup group = create(a, cs.style, {bob});
        const ImError error =
            ImWorld::await<ImGroup>([&](auto done) { b.addOccupants({carol}, group.groupId, "", done); }).second;
        // An ImError converts to true when there is an error, so !error means that the invitation
        // went through. Only PrivateMemberCanInvite expects that.
        EXPECT_EQ(!error, cs.memberMayInvite) << int(cs.style);
    }

    // The limit counts the owner: with a limit of 2, the owner and bob fill the group and carol
    // would be the third.
    const ImGroup small = create(a, ImGroupStyle::PrivateOnlyOwnerInvite, {bob}, 2);
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { a.addOccupants({carol}, small.groupId, "", done); }).second
                     .is(ImErrorCode::GroupMemberLimit)));
    // The limit holds at creation as well: two invitees and the owner make 3 against a limit of 2,
    // so the whole call is refused.
    auto [tooMany, error] = ImWorld::await<ImGroup>([&](auto done) {
        a.createGroup("Big", "", {bob, carol}, "", {ImGroupStyle::PublicOpenJoin, 2}, done);
    });
    EXPECT_TRUE(error.is(ImErrorCode::GroupMemberLimit));
}

TEST_P(ImGroupTest, OpenGroupJoinLeaveAndDestroy)
{
    const ImGroup group = create(a, ImGroupStyle::PublicOpenJoin);
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { b.joinPublicGroup(group.groupId, done); }).second));
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { b.joinPublicGroup(group.groupId, done); }).second
                     .is(ImErrorCode::AlreadyMember)));
    // The refused second join must not have added the group to the list twice.
    EXPECT_EQ(b.groupList().size(), 1);

    // The owner cannot leave, only dissolve; a member leaves.
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { a.leaveGroup(group.groupId, done); }).is(ImErrorCode::PermissionDenied));
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { b.destroyGroup(group.groupId, done); }).is(ImErrorCode::PermissionDenied));
    // This has to come before c joins, as it checks the answer given to somebody who was never in
    // the group.
    EXPECT_TRUE(ImWorld::awaitDone([&](auto done) { c.leaveGroup(group.groupId, done); }).is(ImErrorCode::NotMember));
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { c.joinPublicGroup(group.groupId, done); }).second));
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { c.leaveGroup(group.groupId, done); }));
    EXPECT_TRUE(c.groupList().isEmpty());
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { a.destroyGroup(group.groupId, done); }));
    ASSERT_TRUE(waitUntil([&] {
        return world.listenerOf(b).count(QStringLiteral("leftGroup:%1:2").arg(group.groupId)) == 1;
    }));
    EXPECT_TRUE(b.groupList().isEmpty());
    // c left before the group was dissolved and must not be told. Checking after b's notice has
    // arrived gives a wrong one to c the time to show up.
    EXPECT_EQ(world.listenerOf(c).count(QStringLiteral("leftGroup:%1:2").arg(group.groupId)), 0);
}

TEST_P(ImGroupTest, SubjectBlockingAndIgnoredPush)
{
    const ImGroup group = create(a, ImGroupStyle::PrivateMemberCanInvite, {bob});
    // In this style members may invite, but changing the subject stays with the owner.
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { b.changeGroupSubject("Mine", group.groupId, done); }).second
                     .is(ImErrorCode::PermissionDenied)));
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) { a.changeGroupSubject("Expo", group.groupId, done); }).second));
    // The new subject reaches b separately from the answer to a, so it is polled for; the test for
    // an empty list guards the index.
    ASSERT_TRUE(waitUntil([&] { return !b.groupList().isEmpty() && b.groupList()[0].subject == "Expo"; }));

    // A member who blocks the group gets none of its messages.
    auto [blocked, error] = ImWorld::await<ImGroup>([&](auto done) { b.blockGroup(group.groupId, done); });
    ASSERT_FALSE(error);
    EXPECT_TRUE(blocked.isBlocked);
    // The sender is not told of the block: the message succeeds for a although b will not get it.
    EXPECT_FALSE(send(a, group.groupId));
    // Silence cannot be waited for, so pending events are run before the list is expected to be
    // empty.
    drainEvents();
    EXPECT_TRUE(world.listenerOf(b).received.isEmpty());

    auto [ignored, ignoreError] = ImWorld::await<QStringList>(
        [&](auto done) { b.ignoreGroupPushNotification(group.groupId, true, done); });
    EXPECT_EQ(ignored, QStringList{group.groupId});
    EXPECT_EQ(b.ignoredGroupIds(), QStringList{group.groupId});
    // The group's own flag is the opposite of membership in the ignored list, and both have to
    // change together.
    EXPECT_FALSE(b.groupList()[0].isPushNotificationEnabled);
}

} // namespace
