// The waiting applications: card exchanges of the local table and IM applications, their
// answers, and the store of IM applications per login user.
#include "ContactsTabFixture.h"

#include "imcontacts/ApplyFriendCell.h"
#include "imcontacts/ApplyViewController.h"
#include "imcontacts/InvitationManager.h"
#include "shell/PendingApplyList.h"

namespace {

// The record id and the applicant's user id are separate: accepting sends userId, while lId tells
// which record is left in the table.
ContactsPendingBean pending(int lId, int userId, const QString &name, const QString &memo)
{
    ContactsPendingBean p;
    p.lId = lId;
    p.user_id = userId;
    p.name = name;
    p.memo = memo;
    return p;
}

// Style 0 marks a friend request. It carries no group id, so a repeat from the same applicant
// replaces the earlier entry.
QVariantMap friendRequest(const QString &from, const QString &message)
{
    return {{QStringLiteral("username"), from}, {QStringLiteral("applyMessage"), message}, {QStringLiteral("applyStyle"), 0}};
}

// Style 2 marks a request to join a group. The message is built from the applicant, so "2002"
// gives "2002 申请加入群组".
QVariantMap joinApplication(const QString &from, const QString &groupId)
{
    return {{QStringLiteral("title"), QStringLiteral("展商群")}, {QStringLiteral("groupId"), groupId},
            {QStringLiteral("username"), from},           {QStringLiteral("groupname"), QStringLiteral("展商群")},
            {QStringLiteral("applyMessage"), from + QStringLiteral(" 申请加入群组")}, {QStringLiteral("applyStyle"), 2}};
}

// Goes through the screen's own naming, so a comparison covers both the order and the shown names.
// An IM applicant without a row in the name table appears under the plain username, such as
// "2003".
QStringList names(const QList<PendingApplyList::Entry> &entries)
{
    QStringList out;
    for (const PendingApplyList::Entry &e : entries)
        out << ApplyViewController::entryName(e);
    return out;
}

} // namespace

// The application list is one shared object that outlives a single test, so it is emptied before
// and after each one. Without that, entries from an earlier test would shift the row numbers and
// counts used here.
class ApplyListTest : public ContactsTabFixture
{
protected:
    void SetUp() override
    {
        ContactsTabFixture::SetUp();
        PendingApplyList::shared().clear();
    }
    void TearDown() override
    {
        // Emptied while the base fixture is still set up, the reverse of the order in SetUp.
        PendingApplyList::shared().clear();
        ContactsTabFixture::TearDown();
    }
    PendingApplyList &list() { return PendingApplyList::shared(); }
};

TEST_F(ApplyListTest, ImApplicationsStayAboveTheCardExchangesAndRepeatsFollowTheirKind)
{
    ASSERT_TRUE(TableStore::shared().insert(pending(5001, 2008, QStringLiteral("郑一"), QStringLiteral("你好，交换一下名片"))));
    ASSERT_TRUE(TableStore::shared().insert(pending(5002, 2009, QStringLiteral("冯二"), QString())));
    UserMini4List mini;
    // The id equals the username "2003" of the IM application added below, which is how the entry
    // gets its name.
    mini.lId = 2003;
    mini.name = QStringLiteral("钱多多");
    ASSERT_TRUE(TableStore::shared().insert(mini));
    list().addNewApply(friendRequest(QStringLiteral("2003"), QStringLiteral("你好,我是钱多多")), QStringLiteral("1024"));

    auto *screen = open<ApplyViewController>(QStringLiteral("ApplyViewController"));
    EXPECT_EQ(screen->title(), tr("title.apply"));
    // The IM application leads although the cards were put in the table first. Among the cards the
    // later record, 5002, stands above 5001.
    EXPECT_EQ(names(list().dataSource()), (QStringList{"钱多多", "冯二", "郑一"}));
    EXPECT_EQ(list().count(), 3);
    TableView *table = screen->tableView();
    EXPECT_EQ(table->rectForRow({0, 1}).height(), 60);
    // Forty wide characters do not fit the space of an ordinary 60-high row, so the height has to
    // grow with the content.
    const double tall = ApplyFriendCell::heightWithContent(QString(40, QChar(0x4E2D)));
    EXPECT_GT(tall, 60);
    auto *cell = dynamic_cast<ApplyFriendCell *>(table->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contentLabel()->text(), QStringLiteral("你好,我是钱多多"));
    // The message is the applicant's own text, so any markup in it must show as typed.
    EXPECT_EQ(cell->contentLabel()->textFormat(), Qt::PlainText);

    // Two join applications of one user: two entries; a repeated friend request moves up.
    list().addNewApply(joinApplication(QStringLiteral("2002"), QStringLiteral("g1")), QStringLiteral("1024"));
    list().addNewApply(joinApplication(QStringLiteral("2002"), QStringLiteral("g1")), QStringLiteral("1024"));
    // The two join applications are identical, yet each adds an entry: 3 + 2 = 5.
    EXPECT_EQ(list().count(), 5);
    list().addNewApply(friendRequest(QStringLiteral("2003"), QStringLiteral("再次申请")), QStringLiteral("1024"));
    EXPECT_EQ(list().count(), 5);
    // The repeat carries a new message, and the entry moved to the top shows that one instead of
    // the old.
    EXPECT_EQ(list().dataSource().first().text, QStringLiteral("再次申请"));
    // Each new IM application is kept under its receiver.
    EXPECT_EQ(InvitationManager::sharedInstance().applyEmtitiesWithloginUser(QStringLiteral("1024")).value_or(QList<ApplyEntity>{}).size(), 3);

    list().clear();
    // The open table follows the shared list without a reload from the test.
    EXPECT_EQ(table->numberOfRows(0), 0);
}

// The row number given at the tap is stale by the time the reply comes, so the record itself has
// to decide what is removed.
TEST_F(ApplyListTest, AcceptRemovesTheAcceptedRecordEvenWhenRowsShiftMeanwhile)
{
    ASSERT_TRUE(TableStore::shared().insert(pending(5001, 2008, QStringLiteral("郑一"), QString())));
    ASSERT_TRUE(TableStore::shared().insert(pending(5002, 2009, QStringLiteral("冯二"), QString())));
    auto *screen = open<ApplyViewController>(QStringLiteral("ApplyViewController"));
    ASSERT_EQ(names(list().dataSource()), (QStringList{"冯二", "郑一"}));

    screen->applyCellAddFriendAtIndexPath({0, 1}); // 郑一
    // An IM application arrives before the reply and pushes every row down.
    list().addNewApply(friendRequest(QStringLiteral("2003"), QStringLiteral("hi")), QStringLiteral("1024"));
    ASSERT_TRUE(waitForRequests(QStringLiteral("addContacts"), 1));
    const QMap<QString, QString> sent = sentTo(QStringLiteral("addContacts"))[0];
    // The request carries the applicant's user id 2008, not the record id 5001. Option 2 accepts
    // an application, where the search screen sends 1 to ask for an exchange.
    EXPECT_EQ(sent.value(QStringLiteral("p.id")), QStringLiteral("2008"));
    EXPECT_EQ(sent.value(QStringLiteral("p.option")), QStringLiteral("2"));
    ASSERT_TRUE(waitUntil([&] { return list().count() == 2; }));
    EXPECT_EQ(names(list().dataSource()), (QStringList{"2003", "冯二"}));
    const QList<ContactsPendingBean> left = TableStore::shared().search<ContactsPendingBean>();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].lId, 5002);
    const QList<ContactsDetail> contacts = TableStore::shared().search<ContactsDetail>();
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts[0].user_id, 2008);
    // An accepted applicant is stored with flag 0, unlike a contact invited from the search, who
    // gets 1.
    EXPECT_EQ(contacts[0].inviteFlag, 0);

    // Rejecting a card exchange changes nothing; rows outside the list are ignored.
    screen->applyCellRefuseFriendAtIndexPath({0, 1});
    screen->applyCellAddFriendAtIndexPath({0, 7});
    drainEvents();
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/addContacts")), 1);
}

TEST_F(ApplyListTest, ImApplicationsAreAnsweredThroughTheImClient)
{
    LocalImClient &other = world.user(QStringLiteral("2003"));
    // The awaited call yields an error, so false means it went through. This puts a real request
    // from 2003 into the IM world, which the acceptance below needs.
    ASSERT_FALSE(ImWorld::awaitDone([&](auto done) { other.addBuddy(QStringLiteral("1024"), QStringLiteral("hi"), done); }));
    list().addNewApply(friendRequest(QStringLiteral("2003"), QStringLiteral("hi")), QStringLiteral("1024"));
    // Only the list knows of this application; the IM service has no request from 2004, so
    // answering it must fail.
    list().addNewApply(friendRequest(QStringLiteral("2004"), QStringLiteral("no request behind")), QStringLiteral("1024"));
    auto *screen = open<ApplyViewController>(QStringLiteral("ApplyViewController"));
    ASSERT_EQ(names(list().dataSource()), (QStringList{"2004", "2003"}));

    // The newest entry is on top, so row 1 is 2003, the one with a real request.
    screen->applyCellAddFriendAtIndexPath({0, 1});
    ASSERT_TRUE(waitUntil([&] { return list().count() == 1; }));
    EXPECT_EQ(app->buddyList().size(), 1);
    // The stored application of 2003 went with it.
    EXPECT_EQ(InvitationManager::sharedInstance().applyEmtitiesWithloginUser(QStringLiteral("1024")).value_or(QList<ApplyEntity>{}).size(), 1);

    // An answer the IM service refuses leaves the entry and says why.
    screen->applyCellRefuseFriendAtIndexPath({0, 0});
    EXPECT_TRUE(waitUntil([&] { return !hints().isEmpty(); }));
    EXPECT_EQ(list().count(), 1);
}

// Runs without a fixture and therefore points the defaults at a fresh file itself. Otherwise lists
// kept by other tests could make the first lookup find something.
TEST(InvitationManagerTest, ListsGrowPerUserAndRemovalMatchesGroupAndReceiver)
{
    UserDefaults::useFile(freshDefaultsFile());
    InvitationManager &store = InvitationManager::sharedInstance();
    // A user with no stored list gives no value at all, which is different from an empty list.
    EXPECT_FALSE(store.applyEmtitiesWithloginUser(QStringLiteral("1024")).has_value());
    ApplyEntity first{QStringLiteral("2003"), {}, QStringLiteral("one"), QStringLiteral("1024"), {}, 0, {}, {}};
    ApplyEntity second{QStringLiteral("2004"), {}, QStringLiteral("two"), QStringLiteral("1024"), {}, 0, {}, {}};
    // The entity names 1024 as receiver but is stored under 1025 below, so the key passed to
    // addInvitation decides whose list it joins.
    ApplyEntity join{QStringLiteral("2005"), {}, QStringLiteral("join"), QStringLiteral("1024"), {}, 2, QStringLiteral("g1"), QStringLiteral("群")};
    store.addInvitation(first, QStringLiteral("1024"));
    EXPECT_EQ(store.applyEmtitiesWithloginUser(QStringLiteral("1024")), QList<ApplyEntity>{first});
    store.addInvitation(second, QStringLiteral("1024"));
    store.addInvitation(join, QStringLiteral("1025"));
    EXPECT_EQ(store.applyEmtitiesWithloginUser(QStringLiteral("1024")), (QList<ApplyEntity>{first, second}));

    // Both friend requests have the empty group id: the older goes, whoever applied.
    store.removeInvitation(second, QStringLiteral("1024"));
    EXPECT_EQ(store.applyEmtitiesWithloginUser(QStringLiteral("1024")), QList<ApplyEntity>{second});
    // The list of 1024 has no entry with group g1, and the list of 1025 is not searched.
    store.removeInvitation(join, QStringLiteral("1024")); // matches nothing
    EXPECT_EQ(store.applyEmtitiesWithloginUser(QStringLiteral("1024")), QList<ApplyEntity>{second});
    EXPECT_EQ(store.applyEmtitiesWithloginUser(QStringLiteral("1025")), QList<ApplyEntity>{join});

    // What the defaults hold under the key is not a list: read as nothing, never a crash.
    UserDefaults::standard().setValue(QStringLiteral("1026"), QByteArray("garbage"));
    EXPECT_FALSE(store.applyEmtitiesWithloginUser(QStringLiteral("1026")).has_value());
}

// Drawing a row needs the applicant's name, and the table's read counter shows whether drawing
// goes back to the table for it.
TEST_F(ApplyListTest, RedrawnRowsReadTheNameTableOnlyAfterItChanged)
{
    for (int i = 0; i < 8; ++i) {
        UserMini4List mini;
        mini.lId = 3001 + i;
        mini.name = QStringLiteral("申请人%1").arg(i);
        ASSERT_TRUE(TableStore::shared().insert(mini));
        // Newest first, so row r shows number 7 - r: row 0 is 申请人7 with id 3008, row 1 is 申请人6
        // with id 3007.
        list().addNewApply(friendRequest(QString::number(3001 + i), QStringLiteral("你好")), QStringLiteral("1024"));
    }
    auto *screen = open<ApplyViewController>(QStringLiteral("ApplyViewController"));
    TableView *table = screen->tableView();
    // Lets the first drawing finish, so its reads are not counted against the redraw measured
    // below.
    drainEvents();
    auto reads = [] { return TableStore::shared().readCount<UserMini4List>(); };
    auto title = [&](int row) {
        auto *cell = dynamic_cast<ApplyFriendCell *>(table->cellForRow({0, row}));
        // A missing cell gives an empty title, which fails the comparison instead of crashing the
        // test.
        return cell ? cell->titleLabel()->text() : QString();
    };
    ASSERT_EQ(title(0), QStringLiteral("申请人7"));

    // Every row drawn again: the table is not read again.
    quint64 before = reads();
    table->reloadData();
    drainEvents();
    EXPECT_EQ(title(1), QStringLiteral("申请人6"));
    EXPECT_EQ(reads() - before, 0u);

    // A new name shows at the next drawing.
    UserMini4List renamed;
    // 3008 is the applicant in row 0, so the new name must appear there.
    renamed.lId = 3008;
    renamed.name = QStringLiteral("改了名");
    // The write has to make the names already read out of date; if it did not, the reload would
    // draw 申请人7 again.
    ASSERT_TRUE(TableStore::shared().update(renamed));
    table->reloadData();
    drainEvents();
    EXPECT_EQ(title(0), QStringLiteral("改了名"));
}
