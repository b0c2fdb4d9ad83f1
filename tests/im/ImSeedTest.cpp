// The sample groups and chat rooms of the app's own service.
#include "im/local/LocalImSeed.h"
#include "tests/im/ImTestSupport.h"

#include <gtest/gtest.h>

TEST(ImSeedTest, FirstStartGetsTheGroupAndTwoRoomsOnce)
{
    ImWorld world;
    LocalImSeed::seedSampleData(*world.service);
    LocalImSeed::seedSampleData(*world.service);
    EXPECT_EQ(world.service->groupCount(), 1);
    EXPECT_EQ(world.service->chatrooms().size(), 2);
    const QList<ImGroup> groups = world.service->groupsOf(QStringLiteral("2001"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].subject, QStringLiteral("展会交流群"));
    EXPECT_EQ(groups[0].owner, QStringLiteral("1024"));
    EXPECT_EQ(groups[0].occupants, (QStringList{"1024", "1025", "2001"}));
    EXPECT_EQ(groups[0].setting.style, ImGroupStyle::PrivateOnlyOwnerInvite);
    EXPECT_EQ(groups[0].setting.maxUsersCount, 200);
}
