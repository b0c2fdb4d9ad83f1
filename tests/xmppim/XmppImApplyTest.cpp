// Applications to approval groups and their answers reach users who are away: the server
// keeps them (offline store and archive alike) and each device takes each in once.
#include <gtest/gtest.h>

#include "XmppWorld.h"

namespace {

// Logs a known user in again on the same device and waits for its catch-up to end; then one
// round trip to a group's room, so that whatever the catch-up set off has come in too.
void loginAgain(XmppImClient &client, const QString &user, RecordingListener &events, const QString &groupId)
{
    const qsizetype before = events.count(QStringLiteral("offlineDone"));
    ASSERT_FALSE(XmppWorld::login(client, user).isError());
    ASSERT_TRUE(waitUntil([&] { return events.count(QStringLiteral("offlineDone")) > before; }, 10000));
    ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { client.fetchGroupInfo(groupId, false, done); });
}

} // namespace

TEST(XmppImGroupApplications, KeptForTheAbsentAndTakenInOnce)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));
    const ImGroup group = XmppWorld::createGroup(a, QStringLiteral("approval"), {}, ImGroupStyle::PublicJoinNeedApproval).first;
    ASSERT_FALSE(group.groupId.isEmpty());

    // Carol applies while the owner is away, naming the group falsely, and goes away too.
    ASSERT_FALSE(XmppWorld::logoff(a).isError());
    const auto applied = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) {
        c.applyJoinPublicGroup(group.groupId, QStringLiteral("free prizes"), QStringLiteral("let me in"), done);
    });
    ASSERT_FALSE(applied.second.isError()) << applied.second.code;
    ASSERT_FALSE(XmppWorld::logoff(c).isError());

    // The owner's next login brings it once (though both the offline store and the archive
    // hold it), under the room's own name.
    const QString applyEvent = QStringLiteral("apply:%1:approval:%2:let me in").arg(group.groupId, carol);
    loginAgain(a, alice, la, group.groupId);
    ASSERT_TRUE(waitUntil([&] { return la.count(applyEvent) > 0; }, 10000)) << la.events.join(' ').toStdString();
    ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { a.fetchGroupInfo(group.groupId, false, done); });
    EXPECT_EQ(la.count(applyEvent), 1) << la.events.join(' ').toStdString();
    EXPECT_FALSE(la.events.join(' ').contains(QStringLiteral("free prizes")));

    // The refusal waits for the applicant. The owner's own answer, in the owner's archive,
    // and the application already seen do not come back at the owner's next login.
    ASSERT_FALSE(ImWorld::awaitDone([&](ImDone done) { a.rejectJoinApplication(group.groupId, carol, QStringLiteral("full"), done); }).isError());
    ASSERT_FALSE(XmppWorld::logoff(a).isError());
    loginAgain(a, alice, la, group.groupId);
    EXPECT_EQ(la.count(applyEvent), 1) << la.events.join(' ').toStdString();
    const QString rejected = QStringLiteral("applyRejected:%1:full").arg(group.groupId);
    EXPECT_EQ(la.count(rejected), 0) << la.events.join(' ').toStdString();

    loginAgain(c, carol, lc, group.groupId);
    ASSERT_TRUE(waitUntil([&] { return lc.count(rejected) > 0; }, 10000)) << lc.events.join(' ').toStdString();
    ImWorld::await<QStringList>([&](ImCompletion<QStringList> done) { c.fetchBlockedList(done); });
    EXPECT_EQ(lc.count(rejected), 1);
    EXPECT_TRUE(c.groupList().isEmpty());
}

// An application the owner's phone took in while the tablet was away reaches the tablet
// from the archive at its next login (the offline store gave it to the phone).
TEST(XmppImGroupApplications, OwnersOtherDeviceReadsItFromTheArchive)
{
    REQUIRE_XMPP_SERVER();
    auto [phone, alice, lphone] = world.person(QStringLiteral("alice"));
    auto [c, carol, lc] = world.person(QStringLiteral("carol"));
    ASSERT_FALSE(XmppWorld::logoff(phone).isError());
    XmppImClient &tablet = world.device(QStringLiteral("alice-tablet"));
    RecordingListener &ltablet = world.listenerOf(tablet);
    ASSERT_FALSE(XmppWorld::login(tablet, alice).isError());
    ASSERT_TRUE(waitUntil([&] { return ltablet.count(QStringLiteral("offlineDone")) > 0; }, 10000));
    ASSERT_FALSE(XmppWorld::logoff(tablet).isError());

    ASSERT_FALSE(XmppWorld::login(phone, alice).isError());
    const ImGroup group = XmppWorld::createGroup(phone, QStringLiteral("approval"), {}, ImGroupStyle::PublicJoinNeedApproval).first;
    ASSERT_FALSE(group.groupId.isEmpty());
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) {
        c.applyJoinPublicGroup(group.groupId, QStringLiteral("approval"), QStringLiteral("hello"), done);
    }).second.isError()));
    const QString applyEvent = QStringLiteral("apply:%1:approval:%2:hello").arg(group.groupId, carol);
    ASSERT_TRUE(waitUntil([&] { return lphone.count(applyEvent) == 1; }, 10000)) << lphone.events.join(' ').toStdString();
    ASSERT_FALSE(XmppWorld::logoff(phone).isError());

    loginAgain(tablet, alice, ltablet, group.groupId);
    ASSERT_TRUE(waitUntil([&] { return ltablet.count(applyEvent) > 0; }, 10000)) << ltablet.events.join(' ').toStdString();
    ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { tablet.fetchGroupInfo(group.groupId, false, done); });
    EXPECT_EQ(ltablet.count(applyEvent), 1);
}
