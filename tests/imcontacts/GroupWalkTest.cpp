// Walks the group screens as 张三 and 李四 would, from the group list to the ban list, and
// keeps a picture of every screen in <build>/gallery/groups-*.png for a person to look at.
#include "GroupFixture.h"

#include <QDir>
#include <QLineEdit>

#include "imcontacts/ChatGroupDetailViewController.h"
#include "imcontacts/ChatroomDetailViewController.h"
#include "imcontacts/ChatroomListViewController.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/ContactView.h"
#include "imcontacts/CreateGroupViewController.h"
#include "imcontacts/GroupBansViewController.h"
#include "imcontacts/GroupListViewController.h"
#include "imcontacts/MyChatroomListViewController.h"
#include "imcontacts/PublicGroupDetailViewController.h"
#include "imcontacts/PublicGroupListViewController.h"
#include "imcontacts/TileGridView.h"
#include "im/local/LocalImSeed.h"

// Each walk starts with seed() and then moves through the screens the way a user does. The checks
// between the pictures make sure that the right screen, with its data loaded, is the one being
// photographed.
class GroupWalkTest : public GroupFixture
{
protected:
    void shoot(const QString &name)
    {
        // Pending events are handled first, so that the picture shows the screen after its latest
        // change.
        drainEvents();
        // The path is relative to the folder of the test program, not the working directory, so
        // pictures land in the same place wherever the test is started from.
        const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/groups-") + name + QStringLiteral(".png")));
    }
    // The service gives out the id, so the group is found by its subject in the client's own list.
    // That list must have been fetched for the current user, otherwise the result is an empty
    // string.
    QString seededGroupId()
    {
        for (const ImGroup &group : chat().groupList())
            if (group.subject == QStringLiteral("展会交流群"))
                return group.groupId;
        return {};
    }
    // Users are registered before the sample data goes in, and the client fetches its groups last,
    // when there is something to find. 1025 gets a row in the name cache, while 2001 to 2003
    // become contacts that can be picked in the selection screen.
    void seed()
    {
        for (const QString &name : {QStringLiteral("1025"), QStringLiteral("2001"), QStringLiteral("2002")})
            world.service->registerUser(name, name + QStringLiteral("-pw"));
        LocalImSeed::seedSampleData(*world.service);
        ImWorld::await<QList<ImGroup>>([&](auto done) { chat().fetchMyGroups(done); });
        addMiniUser(1025, QStringLiteral("李四"));
        addContact(1, 2001, QStringLiteral("王小明"));
        addContact(2, 2002, QStringLiteral("赵敏"));
        addContact(3, 2003, QStringLiteral("钱多多"));
    }
};

// One group is carried through the whole walk, and each step relies on the one before: 2002 is
// added, 2001 is banned, found in the ban list and unbanned there. The detail screen stays on the
// stack below the others and is used again after each return.
TEST_F(GroupWalkTest, OwnerAddsBansAndUnbans)
{
    seed();
    auto *list = open<GroupListViewController>(QStringLiteral("GroupListViewController"));
    ASSERT_EQ(list->dataSource().size(), 1);
    EXPECT_EQ(list->tableView()->cellForRow({0, 0})->textLabel()->text(), QStringLiteral("展会交流群"));
    shoot(QStringLiteral("list"));
    QVariantMap chatProperties;
    // The observer writes to a local variable by reference, so it is set only around the tap and
    // removed straight after. Left in place, it would outlive chatProperties and also see the
    // screens opened later.
    ScreenRegistry::makeObserver() = [&](const QString &name, const QVariantMap &p) {
        if (name == QLatin1String("ChatViewController"))
            chatProperties = p;
    };
    list->tableView()->tapRow({0, 0});
    ScreenRegistry::makeObserver() = nullptr;
    EXPECT_EQ(chatProperties.value(QStringLiteral("chatter")).toString(), seededGroupId());
    EXPECT_EQ(chatProperties.value(QStringLiteral("conversationType")).toInt(), 1);
    EXPECT_EQ(chatProperties.value(QStringLiteral("title")).toString(), QStringLiteral("展会交流群"));

    auto *detail = open<ChatGroupDetailViewController>(QStringLiteral("ChatGroupDetailViewController"),
                                                       {{QStringLiteral("chatter"), seededGroupId()}});
    // The occupants arrive after the screen opens; the picture waits until all three are there.
    ASSERT_TRUE(waitUntil([&] { return detail->dataSource().size() == 3; }));
    shoot(QStringLiteral("detail-owner"));

    detail->addButton()->click();
    drainEvents();
    auto *selection = top<ContactSelectionViewController>();
    ASSERT_TRUE(selection);
    // Sections go by the first letter of the name's pinyin, so 赵敏 (2002) is under Z, while 王小明 is
    // under W and 钱多多 under Q. Row 0 of section Z is therefore 2002, as the wait below confirms.
    selection->tableView()->tapRow({int(selection->sectionTitles().indexOf(QStringLiteral("Z"))), 0});
    shoot(QStringLiteral("selection"));
    selection->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return detail->dataSource().contains(QStringLiteral("2002")); }));

    // The tile's position is looked up by name, so it still fits after 2002 has joined the list.
    detail->longPressAt(TileGridView::tileRect(int(detail->dataSource().indexOf(QStringLiteral("2001"))), 5).center());
    ASSERT_FALSE(sheets->shown().empty());
    // Answer 1 is the choice that bans: 2001 leaves the occupants here and turns up as the only
    // tile of the ban list below.
    sheets->answer(1);
    ASSERT_TRUE(waitUntil([&] { return !detail->dataSource().contains(QStringLiteral("2001")); }));
    shoot(QStringLiteral("detail-after-ban"));

    // Row 5 opens the ban list and exists for the owner only; a member's table has five rows, 0 to
    // 4.
    detail->tableView()->tapRow({0, 5});
    drainEvents();
    auto *bans = top<GroupBansViewController>();
    ASSERT_TRUE(bans);
    ASSERT_TRUE(waitUntil([&] { return bans->grid()->tiles().size() == 1; }));
    EXPECT_EQ(bans->grid()->tiles().front()->name(), QStringLiteral("2001"));
    // Editing is switched on directly, since the long press has its own test among the group
    // settings tests.
    bans->setScrollViewEditing(true);
    shoot(QStringLiteral("bans-editing"));
    bans->grid()->tiles().front()->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bans->grid()->tiles().isEmpty(); }));
    bans->back();
    drainEvents();
    EXPECT_EQ(nav->topViewController(), detail);

    detail->tableView()->tapRow({0, 3});
    shoot(QStringLiteral("settings-owner"));
    // Popped without animation, so the detail screen is back on top before its next row is tapped.
    nav->popViewController(false);
    detail->tableView()->tapRow({0, 4});
    shoot(QStringLiteral("subject-owner"));
}

// The fixture has already logged in 1024, so the account must be changed before a screen opens.
// The IM session and the login values in UserDefaults are separate, and both have to move to 1025.
TEST_F(GroupWalkTest, MemberSeesMemberRowsOnly)
{
    seed();
    // 李四 on this phone.
    ImWorld::awaitDone([&](auto done) { chat().logoff(false, done); });
    world.service->registerUser(QStringLiteral("1025"), QStringLiteral("1025-pw"));
    // login() gives back an error, so false means that it worked.
    ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("1025"), QStringLiteral("1025-pw")));
    UserDefaults::standard().setValue(SessionKeys::kLoginUserId, QStringLiteral("1025"));
    UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("李四"));
    // The roles are swapped: 1024 is now one of the others, so his name has to come from the name
    // cache, as 李四's does in seed().
    addMiniUser(1024, QStringLiteral("张三"));
    // Fetches again for the new account, as seededGroupId() searches this client's list.
    ImWorld::await<QList<ImGroup>>([&](auto done) { chat().fetchMyGroups(done); });
    auto *detail = open<ChatGroupDetailViewController>(QStringLiteral("ChatGroupDetailViewController"),
                                                       {{QStringLiteral("groupId"), seededGroupId()}});
    ASSERT_TRUE(waitUntil([&] { return detail->dataSource().size() == 3; }));
    EXPECT_FALSE(detail->isOwner());
    EXPECT_EQ(detail->tableView()->numberOfRows(0), 5);
    EXPECT_FALSE(detail->addButton());
    shoot(QStringLiteral("detail-member"));
    detail->tableView()->tapRow({0, 3});
    shoot(QStringLiteral("settings-member"));
    nav->popViewController(false);
    detail->tableView()->tapRow({0, 4});
    shoot(QStringLiteral("subject-member"));
}

// These screens are opened by name because no tap leads to them. The public group has 1025 as
// owner, so 1024 looks at it from outside.
TEST_F(GroupWalkTest, ScreensNoControlOpensYet)
{
    seed();
    ImGroup publicGroup;
    publicGroup.subject = QStringLiteral("华东采购商");
    publicGroup.description = QStringLiteral("采购需求与展位信息");
    publicGroup.owner = QStringLiteral("1025");
    publicGroup.setting.style = ImGroupStyle::PublicJoinNeedApproval;
    const QString publicId = world.service->insertGroup(publicGroup);
    auto *publicList = open<PublicGroupListViewController>(QStringLiteral("PublicGroupListViewController"));
    ASSERT_TRUE(waitUntil([&] { return publicList->dataSource().size() == 1; }));
    shoot(QStringLiteral("public-list"));
    auto *publicDetail = open<PublicGroupDetailViewController>(QStringLiteral("PublicGroupDetailViewController"),
                                                                      {{QStringLiteral("groupId"), publicId}});
    // group() stays empty until the details have arrived, so it tells when the picture can be
    // taken.
    ASSERT_TRUE(waitUntil([&] { return publicDetail->group().has_value(); }));
    shoot(QStringLiteral("public-detail"));
    auto *create = open<CreateGroupViewController>(QStringLiteral("CreateGroupViewController"));
    create->textField()->setText(QStringLiteral("新群"));
    shoot(QStringLiteral("create"));

    // A second client joins the room as 1025 and the app's own client joins as 1024, so the room's
    // detail screen has two people to show.
    LocalImClient &visitor = world.user(QStringLiteral("1025"));
    ImWorld::await<ImChatroom>([&](auto done) { visitor.chatManager().joinChatroom(QStringLiteral("expo-hall"), done); });
    ImWorld::await<ImChatroom>([&](auto done) { chat().joinChatroom(QStringLiteral("expo-hall"), done); });
    auto *rooms = open<ChatroomListViewController>(QStringLiteral("ChatroomListViewController"));
    ASSERT_TRUE(waitUntil([&] { return rooms->dataSource().size() == 2; }));
    shoot(QStringLiteral("rooms"));
    auto *room = open<ChatroomDetailViewController>(QStringLiteral("ChatroomDetailViewController"),
                                                          {{QStringLiteral("chatroomId"), QStringLiteral("expo-hall")}});
    ASSERT_TRUE(waitUntil([&] { return room->dataSource().size() == 2; }));
    shoot(QStringLiteral("room-detail"));
    // The key ends in the id of the logged-in user, and the value maps room ids to room names. It
    // has to be stored before the screen opens, as the size is checked without waiting.
    UserDefaults::standard().setValue(QStringLiteral("OnceJoinedChatrooms_1024"),
                                      QVariantMap{{QStringLiteral("expo-hall"), QStringLiteral("展会大厅")}});
    auto *mine = open<MyChatroomListViewController>(QStringLiteral("MyChatroomListViewController"));
    EXPECT_EQ(mine->dataSource().size(), 1);
    shoot(QStringLiteral("my-rooms"));
}
