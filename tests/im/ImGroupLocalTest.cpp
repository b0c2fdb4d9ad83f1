// Group cases of the embedded service that fill it directly.
#include <gtest/gtest.h>

#include "tests/im/ImTestSupport.h"

namespace {

// Fills the embedded service with groups, some directly and one through a client, then reads the
// public listing back as a second account: two cursor pages, then lookups by id. The client
// references are taken from the world, so it has to be declared before them.
class ImGroupLocalTest : public ::testing::Test
{
protected:
    ImWorld world;
    LocalImClient &a = world.user("3001");
    LocalImClient &c = world.user("3003");
};

TEST_F(ImGroupLocalTest, PublicGroupsComeInCursorPagesOf50)
{
    // 53 groups are one full page of 50 and a rest of 3, whose empty cursor ends the listing.
    for (int i = 0; i < 53; ++i)
        world.service->createGroup("3001", [&] {
            ImGroup g;
            g.subject = QString::number(i);
            g.setting.style = i % 2 ? ImGroupStyle::PublicOpenJoin : ImGroupStyle::PublicJoinNeedApproval;
            return g;
        }(), "", nullptr);
    ASSERT_FALSE((ImWorld::await<ImGroup>([&](auto done) {
                      a.createGroup("Fair", "", {}, "", {ImGroupStyle::PrivateOnlyOwnerInvite, 200}, done);
                  }).second)); // never listed

    auto [first, error] = ImWorld::await<ImGroupPage>([&](auto done) { c.fetchPublicGroups("", 50, done); });
    ASSERT_FALSE(error);
    ASSERT_EQ(first.groups.size(), 50);
    ASSERT_FALSE(first.cursor.isEmpty());
    auto [second, error2] = ImWorld::await<ImGroupPage>([&](auto done) { c.fetchPublicGroups(first.cursor, 50, done); });
    EXPECT_EQ(second.groups.size(), 3);
    EXPECT_TRUE(second.cursor.isEmpty());

    auto [found, searchError] = ImWorld::await<ImGroup>(
        [&](auto done) { c.searchPublicGroup(first.groups[7].groupId, done); });
    EXPECT_EQ(found.subject, first.groups[7].subject);
    // Relies on the private group, created last, standing last in the owner's list.
    const QString privateId = a.groupList().last().groupId;
    EXPECT_TRUE((ImWorld::await<ImGroup>([&](auto done) { c.searchPublicGroup(privateId, done); }).second
                     .is(ImErrorCode::GroupNotFound)));
}

} // namespace
