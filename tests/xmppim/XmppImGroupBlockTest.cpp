// Blocking a group holds for every device of the user: the flag is kept with the own group
// list on the server, and a blocked group's messages are not taken in.
#include <gtest/gtest.h>

#include <climits>

#include "XmppWorld.h"

namespace {

bool isBlockedOn(const XmppImClient &client, const QString &groupId)
{
    for (const ImGroup &g : client.groupList()) {
        if (g.groupId == groupId)
            return g.isBlocked;
    }
    return false;
}

int groupMessagesOn(const XmppImClient &client, const QString &groupId)
{
    return int(client.loadMessages(groupId, LLONG_MAX, 100).size());
}

} // namespace

TEST(XmppImGroupBlock, BlockedOnThePhoneIsBlockedOnTheTabletUntilUnblocked)
{
    REQUIRE_XMPP_SERVER();
    auto [a, alice, la] = world.person(QStringLiteral("alice"));
    auto [phone, bob, lphone] = world.person(QStringLiteral("bob"));

    const auto [group, createError] = XmppWorld::createGroup(a, QStringLiteral("采购群"), {bob}, ImGroupStyle::PrivateOnlyOwnerInvite);
    ASSERT_FALSE(createError.isError()) << createError.code;
    ASSERT_TRUE(waitUntil([&] { return phone.groupList().size() == 1; }, 10000));
    const auto groupText = [&](const QString &text) {
        return ImMessage::make(group.groupId, ImConversationType::GroupChat, ImMessageBody::textBody(text));
    };
    // Alice's group message, then a direct one: once the direct one is in, the group one would be.
    const auto sendBoth = [&](const QString &text, RecordingListener &to) {
        const qsizetype before = to.received.size();
        ASSERT_FALSE(XmppWorld::send(a, groupText(text)).second.isError());
        ASSERT_FALSE(XmppWorld::send(a, XmppWorld::text(bob, text + QStringLiteral(" (direct)"))).second.isError());
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(to.received.cbegin() + before, to.received.cend(),
                               [](const ImMessage &m) { return m.messageType == ImConversationType::Chat; });
        }));
        drainEvents();
    };

    const auto [blocked, blockError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { phone.blockGroup(group.groupId, done); });
    ASSERT_FALSE(blockError.isError()) << blockError.code;
    EXPECT_TRUE(blocked.isBlocked);
    EXPECT_TRUE(isBlockedOn(phone, group.groupId));
    sendBoth(QStringLiteral("while blocked"), lphone);
    EXPECT_EQ(groupMessagesOn(phone, group.groupId), 0);

    // Refreshing the group from the server keeps the flag.
    ImWorld::await<QList<ImGroup>>([&](ImCompletion<QList<ImGroup>> done) { phone.fetchMyGroups(done); });
    EXPECT_TRUE(isBlockedOn(phone, group.groupId));

    // The tablet finds the group blocked and does not read its history either.
    ASSERT_FALSE(XmppWorld::logoff(phone).isError());
    XmppImClient &tablet = world.device(QStringLiteral("bob-tablet"));
    ASSERT_FALSE(XmppWorld::login(tablet, bob).isError());
    RecordingListener &ltablet = world.listenerOf(tablet);
    ASSERT_TRUE(waitUntil([&] { return tablet.groupList().size() == 1 && ltablet.count(QStringLiteral("offlineDone")) > 0; }, 10000));
    EXPECT_TRUE(isBlockedOn(tablet, group.groupId));
    sendBoth(QStringLiteral("still blocked"), ltablet);
    EXPECT_EQ(groupMessagesOn(tablet, group.groupId), 0);

    const auto [unblocked, unblockError] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { tablet.unblockGroup(group.groupId, done); });
    ASSERT_FALSE(unblockError.isError()) << unblockError.code;
    EXPECT_FALSE(unblocked.isBlocked);
    sendBoth(QStringLiteral("open again"), ltablet);
    EXPECT_EQ(groupMessagesOn(tablet, group.groupId), 1);

    // Back on the phone: no longer blocked there either.
    ASSERT_FALSE(XmppWorld::logoff(tablet).isError());
    ASSERT_FALSE(XmppWorld::login(phone, bob).isError());
    ImWorld::await<QList<ImGroup>>([&](ImCompletion<QList<ImGroup>> done) { phone.fetchMyGroups(done); });
    EXPECT_FALSE(isBlockedOn(phone, group.groupId));

    // A group the user is not in cannot be blocked.
    const auto [none, notMine] = ImWorld::await<ImGroup>([&](ImCompletion<ImGroup> done) { phone.blockGroup(QStringLiteral("nosuch-1"), done); });
    EXPECT_TRUE(notMine.is(ImErrorCode::GroupNotFound)) << notMine.code;
}
