// The group detail: tiles, rows and footer by role, captions, invitations, removal and
// bans, and the service's refusals shown on the screen.
#include "GroupFixture.h"

#include <QLabel>

#include "imcontacts/ChatGroupDetailViewController.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/ContactView.h"
#include "imcontacts/TileGridView.h"
#include "platform/widgets/ImageView.h"

// Checks the group detail as user 1024 sees it, as owner or as member. makeGroup sets up the group
// on the service with its owner first, openDetail shows it, and the tests act through buttons,
// long presses or the screen's own calls. The service answers later, so results are waited for in
// the data source, where a person's place is also the place of the tile. The two tests without the
// fixture pin the tile sizes that the positions used elsewhere depend on.
class GroupDetailTest : public GroupFixture
{
protected:
    // The wait needs a group that can be fetched, as its data source must fill. The test of a
    // failed fetch opens the screen itself for that reason.
    ChatGroupDetailViewController *openDetail(const QString &groupId)
    {
        auto *detail = open<ChatGroupDetailViewController>(QStringLiteral("ChatGroupDetailViewController"),
                                                           {{QStringLiteral("groupId"), groupId}});
        EXPECT_TRUE(waitUntil([&] { return !detail->dataSource().isEmpty(); }));
        drainEvents();
        return detail;
    }
    static QString caption(ChatGroupDetailViewController *detail, const QString &name)
    {
        for (ContactView *tile : detail->grid()->tiles()) {
            if (tile->name() == name)
                return tile->remarkLabel()->text();
        }
        // A marker of its own, so that a missing tile is not mistaken for a tile with an empty
        // caption.
        return QStringLiteral("<no tile>");
    }
    static QString detailText(ChatGroupDetailViewController *detail, int row)
    {
        TableViewCell *cell = detail->tableView()->cellForRow({0, row});
        // A missing row gives an empty text, which makes the caller's comparison fail instead of
        // crashing.
        return cell ? cell->detailTextLabel()->text() : QString();
    }
};

// The extra slot is the place of the add button, and it is counted whether or not the button
// shows.
TEST(TileGridTest, RowsKeepOneSlotMoreThanTheTiles)
{
    EXPECT_EQ(TileGridView::columnsFor(320), 5);
    // Six tiles of 60 would fit into 375, yet the answer is 5, so the count is not simply the
    // width divided by 60.
    EXPECT_EQ(TileGridView::columnsFor(375), 5);
    EXPECT_EQ(TileGridView::columnsFor(414), 6);
    // With five columns the tiles plus one slot are rounded up to full rows: 4 + 1 = 5 gives one
    // row, 5 + 1 = 6 gives two, 9 + 1 = 10 still two, 10 + 1 = 11 three.
    const struct { int tiles, rows; } cases[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(TileGridView::rowsFor(c.tiles, 5), c.rows) << c.tiles;
    // Tile 7 is in column 7 % 5 = 2 and row 7 / 5 = 1, hence x 120 and y 60. The add button for
    // three tiles takes slot 3: x 180 and y 0, moved by 5 and 10 like the image inside a tile.
    EXPECT_EQ(TileGridView::tileRect(7, 5), QRect(120, 60, 60, 60));
    EXPECT_EQ(TileGridView::addButtonRect(3, 5), QRect(185, 10, 50, 50));
}

TEST(AvatarTileTest, LayoutBadgeAndEditing)
{
    ContactView tile(QRect(0, 0, 60, 60));
    EXPECT_EQ(tile.imageView()->geometry(), QRect(5, 10, 50, 50));
    // The button reaches x 65 and so sticks out 5 beyond the tile's width of 60.
    EXPECT_EQ(tile.deleteButton()->geometry(), QRect(35, 3, 30, 30));
    // The caption covers the lower third of the 50 high image: 33 + 17 = 50. The tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(tile.remarkLabel()->y(), 33, 1);
    EXPECT_NEAR(tile.remarkLabel()->height(), 17, 1);
    // Names come from users, so markup in them must be shown as typed and not be interpreted.
    EXPECT_EQ(tile.remarkLabel()->textFormat(), Qt::PlainText);

    EXPECT_TRUE(tile.deleteButton()->isHidden());
    tile.setEditing(false);
    EXPECT_TRUE(tile.deleteButton()->isHidden());
    tile.setEditing(true);
    EXPECT_FALSE(tile.deleteButton()->isHidden());

    tile.setIndex(4);
    tile.deleteButton()->click(); // no block: nothing happens
    // Starts at -1 so that the 4 can only come from the callback, which passes the index set on
    // the tile.
    qint64 reported = -1;
    tile.deleteContact = [&](qint64 index) { reported = index; };
    tile.deleteButton()->click();
    EXPECT_EQ(reported, 4);
}

TEST_F(GroupDetailTest, OwnerSeesTilesAddButtonSixRowsAndDissolve)
{
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025"), QStringLiteral("2001")});
    auto *detail = openDetail(id);
    EXPECT_EQ(detail->title(), QStringLiteral("群组详情"));
    EXPECT_TRUE(detail->isOwner());
    ASSERT_TRUE(detail->grid());
    // The owner and two members make three tiles, so the add button follows in slot 3 of the first
    // row.
    EXPECT_EQ(detail->grid()->tiles().size(), 3);
    ASSERT_TRUE(detail->addButton());
    EXPECT_EQ(detail->addButton()->geometry(), QRect(185, 10, 50, 50));
    EXPECT_TRUE(detail->grid()->longPressEnabled);
    EXPECT_EQ(detail->tableView()->numberOfRows(0), 6);
    EXPECT_EQ(detail->tableView()->rectForRow({0, 0}).height(), 60 + 40);
    EXPECT_EQ(detailText(detail, 1), id);
    EXPECT_EQ(detailText(detail, 2), QStringLiteral("3 / 200"));
    EXPECT_FALSE(detail->dissolveButton()->isHidden());
    EXPECT_TRUE(detail->exitButton()->isHidden());
}

TEST_F(GroupDetailTest, MembersSeeTheAddButtonOnlyWhereMembersMayInvite)
{
    // These four and the owner 1025 make the five people counted below.
    const QStringList members{QStringLiteral("1024"), QStringLiteral("2001"), QStringLiteral("2002"),
                              QStringLiteral("2003")};
    // Of these three styles, only PrivateMemberCanInvite gives a plain member the add button.
    const struct { ImGroupStyle style; bool add; } cases[] = {
        {ImGroupStyle::PrivateOnlyOwnerInvite, false},
        {ImGroupStyle::PrivateMemberCanInvite, true},
        {ImGroupStyle::PublicJoinNeedApproval, false},
    };
    for (const auto &c : cases) {
        auto *detail = openDetail(makeGroup(QStringLiteral("1025"), members, c.style));
        EXPECT_FALSE(detail->isOwner());
        EXPECT_EQ(bool(detail->addButton()), c.add) << int(c.style);
        EXPECT_FALSE(detail->grid()->longPressEnabled);
        EXPECT_EQ(detail->tableView()->numberOfRows(0), 5);
        // 5 people: two rows of tiles whether or not the add button shows.
        EXPECT_EQ(detail->grid()->height(), 120);
        EXPECT_FALSE(detail->exitButton()->isHidden());
        EXPECT_TRUE(detail->dissolveButton()->isHidden());
        // The tile pressed is another person's, so the missing sheet is due to the user's role and
        // not to pressing the own tile.
        detail->longPressAt(TileGridView::tileRect(1, 5).center());
        EXPECT_TRUE(sheets->shown().empty());
    }
}

TEST_F(GroupDetailTest, CaptionsComeFromOwnNameThenContactsThenNameCache)
{
    // The cached name for 1024 differs from the login name, and 2001 has both a contact and an
    // older cached name. Each check below thus shows which source won: the login name, then the
    // contact, then the cache.
    addMiniUser(1024, QStringLiteral("缓存张三"));
    addMiniUser(1025, QStringLiteral("李四"));
    addMiniUser(2001, QStringLiteral("旧名字"));
    addContact(1, 2001, QStringLiteral("王小明"), QStringLiteral("upload/avatar/2001.png"));
    // Many cache rows before the one wanted: the lookup goes by id.
    QList<UserMini4List> crowd;
    for (int i = 0; i < 1100; ++i)
        crowd.append({10000 + i, QStringLiteral("路人%1").arg(i), QString()});
    ASSERT_TRUE(TableStore::shared().merge(crowd));
    addMiniUser(2003, QStringLiteral("钱多多"));
    // The last member has no name anywhere, and its id looks like markup.
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025"), QStringLiteral("2001"),
                                                          QStringLiteral("2003"), QStringLiteral("<b>x</b>")});
    auto *detail = openDetail(id);
    EXPECT_EQ(caption(detail, QStringLiteral("1024")), QStringLiteral("张三"));
    EXPECT_EQ(caption(detail, QStringLiteral("1025")), QStringLiteral("李四"));
    EXPECT_EQ(caption(detail, QStringLiteral("2001")), QStringLiteral("王小明"));
    EXPECT_EQ(caption(detail, QStringLiteral("2003")), QStringLiteral("钱多多"));
    EXPECT_EQ(caption(detail, QStringLiteral("<b>x</b>")), QString());
    // A tile that nothing matches shows no caption strip at all; the others show theirs.
    for (ContactView *tile : detail->grid()->tiles())
        EXPECT_EQ(tile->remarkLabel()->isVisibleTo(tile), tile->name() != QLatin1String("<b>x</b>")) << tile->name().toStdString();

    // The own tile does nothing; a contact opens the card, anyone else the profile.
    QStringList made;
    // Records the name of each screen the registry makes. It is cleared right after the taps
    // because it refers to the local list.
    ScreenRegistry::makeObserver() = [&](const QString &name, const QVariantMap &) { made << name; };
    for (ContactView *tile : detail->grid()->tiles())
        detail->contactsViewTap(tile);
    ScreenRegistry::makeObserver() = nullptr;
    // Of five tiles, the own one opens nothing, 2001 opens the card, and the other three,
    // including the nameless one, open profiles.
    EXPECT_EQ(made.count(QStringLiteral("KIVContactsCardDetailViewController")), 1);
    EXPECT_EQ(made.count(QStringLiteral("UserProfileViewController")), 3);
    // Tile 0 is the owner's own, so even with long presses enabled there is no sheet.
    detail->longPressAt(TileGridView::tileRect(0, 5).center());
    EXPECT_TRUE(sheets->shown().empty());
}

// Counts table reads to make sure that names are kept between redraws and are read again once a
// table has changed.
TEST_F(GroupDetailTest, RedrawnTilesReadTheNameTablesOnlyAfterTheyChanged)
{
    QStringList members;
    for (int i = 0; i < 12; ++i) {
        addMiniUser(3001 + i, QStringLiteral("成员%1").arg(i));
        addContact(100 + i, 3001 + i, QStringLiteral("名片%1").arg(i), QString());
        members << QString::number(3001 + i);
    }
    auto *detail = openDetail(makeGroup(QStringLiteral("1024"), members));
    TableStore &store = TableStore::shared();
    auto reads = [&] { return store.readCount<UserMini4List>() + store.readCount<ContactsDetail>(); };
    // User 3012 is member 11 and has both a cached name and a card; the card wins. By now the
    // names have been read, so the counting below starts from a filled state.
    EXPECT_EQ(caption(detail, QStringLiteral("3012")), QStringLiteral("名片11"));

    // Every tile drawn again: no table is read again.
    quint64 before = reads();
    detail->tableView()->reloadData();
    drainEvents();
    ASSERT_EQ(detail->grid()->tiles().size(), 13);
    EXPECT_EQ(caption(detail, QStringLiteral("3001")), QStringLiteral("名片0"));
    EXPECT_EQ(reads() - before, 0u);

    // A card changed: the contacts are read once for all the tiles, and the tile shows it.
    addContact(200, 3005, QStringLiteral("新名片"), QString());
    ContactsDetail gone;
    gone.lId = 104;
    store.remove(gone);
    before = store.readCount<ContactsDetail>();
    detail->tableView()->reloadData();
    drainEvents();
    EXPECT_EQ(caption(detail, QStringLiteral("3005")), QStringLiteral("新名片"));
    // At most one read for thirteen tiles, even after two changes; a read per tile would show here
    // at once.
    EXPECT_LE(store.readCount<ContactsDetail>() - before, 1u);
}

TEST_F(GroupDetailTest, RemovalAndBanRebuildFromTheServicesGroup)
{
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025"), QStringLiteral("2001"),
                                                          QStringLiteral("2002")});
    auto *detail = openDetail(id);
    // Two actions on place 1 before either answer: each acts on the person it named.
    detail->removeOccupant(1);
    detail->banOccupant(1);
    EXPECT_TRUE(waitUntil([&] { return detail->dataSource().size() == 3; }));
    drainEvents();
    EXPECT_EQ(detail->dataSource(), (QStringList{"1024", "2001", "2002"}));

    detail->longPressAt(TileGridView::tileRect(1, 5).center());
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().otherTitles, (QStringList{tr("delete"), tr("friend.block")}));
    // Answer 1 is the second title, the block. It takes 2001, now in place 1, out of the group and
    // also enters the id in the group's bans.
    sheets->answer(1);
    EXPECT_TRUE(waitUntil([&] { return detail->dataSource() == QStringList{"1024", "2002"}; }));
    ImGroup group;
    ASSERT_FALSE(world.service->group(QStringLiteral("1024"), id, &group));
    EXPECT_TRUE(group.bans.contains(QStringLiteral("2001")));
    EXPECT_EQ(detail->grid()->tiles().size(), 2);
}

// 1024 is a plain member here. The refusals have to come from the service, and the screen must
// keep its list and show the service's own words.
TEST_F(GroupDetailTest, ServiceRefusesMembersAndTheScreenShowsItsText)
{
    const QString id = makeGroup(QStringLiteral("1025"), {QStringLiteral("1024"), QStringLiteral("2001")});
    // The same request is made directly first, to learn the refusal's text and compare the
    // screen's hint with it.
    const auto direct = ImWorld::await<ImGroup>(
        [&](auto done) { chat().removeOccupants({QStringLiteral("2001")}, id, done); });
    EXPECT_EQ(direct.second.code, int(ImErrorCode::PermissionDenied));

    auto *detail = openDetail(id);
    detail->removeOccupant(2);
    EXPECT_TRUE(waitForHint(direct.second.description));
    EXPECT_EQ(detail->dataSource().size(), 3);
    // A member's invitation into a style 0 group is refused as well.
    EXPECT_EQ(detail->viewControllerDidFinishSelectedSources(nullptr, {QStringLiteral("2002")}), true);
    EXPECT_TRUE(waitUntil([&] { return !hints().contains(tr("group.addingOccupant")); }));
    ImGroup group;
    ASSERT_FALSE(world.service->group(QStringLiteral("1025"), id, &group));
    EXPECT_FALSE(group.occupants.contains(QStringLiteral("2002")));
}

// The group holds three of at most five. Three more would make 6, so the choice is refused with an
// alert; two more make exactly 5 and are accepted.
TEST_F(GroupDetailTest, InvitationAcceptsExactlyTheRoomLeft)
{
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025"), QStringLiteral("2001")},
                                 ImGroupStyle::PrivateOnlyOwnerInvite, 5);
    world.service->registerUser(QStringLiteral("2002"), QStringLiteral("pw"));
    world.service->registerUser(QStringLiteral("2003"), QStringLiteral("pw"));
    world.service->registerUser(QStringLiteral("2004"), QStringLiteral("pw"));
    auto *detail = openDetail(id);
    EXPECT_EQ(detail->viewControllerDidFinishSelectedSources(nullptr, {QStringLiteral("2002"), QStringLiteral("2003"),
                                                                       QStringLiteral("2004")}),
              false);
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().back().title, tr("group.maxUserCount"));

    EXPECT_EQ(detail->viewControllerDidFinishSelectedSources(nullptr, {QStringLiteral("2002"), QStringLiteral("2003")}),
              true);
    EXPECT_TRUE(waitUntil([&] { return detail->dataSource().size() == 5; }));
    EXPECT_EQ(detail->grid()->tiles().size(), 5);
    EXPECT_EQ(detailText(detail, 2), QStringLiteral("5 / 5"));
}

// Goes the whole way: add button, selection screen, tap, done button, and back to the detail,
// which then shows the new member.
TEST_F(GroupDetailTest, InvitationThroughTheSelectionAddsThePickedContact)
{
    addContact(1, 2001, QStringLiteral("王小明"));
    addContact(2, 2002, QStringLiteral("赵敏"));
    world.service->registerUser(QStringLiteral("2002"), QStringLiteral("pw"));
    const QString id = makeGroup(QStringLiteral("1024"), {QStringLiteral("1025"), QStringLiteral("2001")});
    auto *detail = openDetail(id);
    detail->addButton()->click();
    drainEvents();
    auto *selection = top<ContactSelectionViewController>();
    ASSERT_TRUE(selection);
    // 1025 is a member too but has no contact, so one is the right number.
    EXPECT_EQ(selection->selectedContacts().size(), 1); // 王小明, a member
    const QList<QVariantList> &sections = selection->dataSource();
    const int z = int(selection->sectionTitles().indexOf(QStringLiteral("Z")));
    ASSERT_EQ(sections.value(z).size(), 1);
    selection->tableView()->tapRow({z, 0});
    selection->doneButton()->click();
    drainEvents();
    // The selection closes without waiting for the service; the new member turns up later, once
    // the invitation is answered.
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_TRUE(waitUntil([&] { return detail->dataSource().contains(QStringLiteral("2002")); }));
    EXPECT_EQ(caption(detail, QStringLiteral("2002")), QStringLiteral("赵敏"));
}

TEST_F(GroupDetailTest, ClearAndLeaveTellTheChatScreens)
{
    const QString id = makeGroup(QStringLiteral("1025"), {QStringLiteral("1024")});
    auto *detail = openDetail(id);
    // The counters are set up before the clicks, as they have to be listening when the
    // notifications are posted.
    NotificationCounter cleared(QStringLiteral("RemoveAllMessages"));
    NotificationCounter exited(QStringLiteral("ExitGroup"));
    detail->clearButton()->click();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().back().message, tr("sureToDelete"));
    // Answer 0 cancels and must send nothing; the second round answers 1 and sends the group's id
    // along, so the chat screens know which messages to drop.
    alerts->answer(0);
    EXPECT_EQ(cleared.count, 0);
    detail->clearButton()->click();
    alerts->answer(1);
    EXPECT_EQ(cleared.count, 1);
    EXPECT_EQ(cleared.last.toString(), id);

    detail->exitButton()->click();
    EXPECT_TRUE(waitUntil([&] { return exited.count == 1; }));
    EXPECT_TRUE(chat().groupList().isEmpty());
}

// No group 9999 exists. Without a group the user has no role in it, so neither leaving nor
// dissolving is offered, and the table keeps the five rows a member would see.
TEST_F(GroupDetailTest, FailedFetchLeavesAnEmptyGridAndOnlyTheClearButton)
{
    auto *detail = open<ChatGroupDetailViewController>(QStringLiteral("ChatGroupDetailViewController"),
                                                       {{QStringLiteral("groupId"), QStringLiteral("9999")}});
    EXPECT_TRUE(waitForHint(tr("group.fetchInfoFail")));
    EXPECT_TRUE(detail->dataSource().isEmpty());
    EXPECT_EQ(detail->tableView()->numberOfRows(0), 5);
    EXPECT_FALSE(detail->clearButton()->isHidden());
    EXPECT_TRUE(detail->exitButton()->isHidden());
    EXPECT_TRUE(detail->dissolveButton()->isHidden());
}
