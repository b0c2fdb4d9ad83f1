/*
 * Drives the group screens of the card holder, and a user's card, against a sample back end and
 * the shared local tables. The fixture first downloads the sample tables, so every test starts
 * from known contacts and groups. A test then usually opens a screen, acts through its rows, name
 * fields or alerts, and checks the request that went out, the screen's own state and the rows left
 * in TableStore::shared(). Requests are answered asynchronously, so the checks wait for a
 * condition, and a check that something did not happen first gives it time to happen.
 */
#include "CardsTestSupport.h"

#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cards/CardScreenNames.h"
#include "cards/CardTables.h"
#include "cards/ContactsDownload.h"
#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVContactsCardListViewController.h"
#include "cards/KIVGroupDetailListViewController.h"
#include "cards/KIVGroupManagementViewController.h"
#include "cards/KIVUserCardDetailViewController.h"
#include "cards/KIVUserDetailGroupManagementViewController.h"
#include "platform/widgets/TableView.h"
#include "ui/SmallViews.h"

namespace {

using Assignment = KIVUserDetailGroupManagementViewController;
using Management = KIVGroupManagementViewController;
using Members = KIVGroupDetailListViewController;
using UserCard = KIVUserCardDetailViewController;

// The sample user's holder: groups 3 客户, 11 供应商, 13 同行; 3003 "[3]", 3004 "[13]",
// 3005 "[3][13][2]", 3007 "[4]", 3009 "[3]" (a paper card).
class CardGroupsTest : public CardsTest
{
protected:
    // The download answers through a callback, so the set-up waits for it. Without the wait a test
    // could open a screen on tables that have no rows yet.
    void SetUp() override
    {
        CardsTest::SetUp();
        bool done = false;
        ContactsDownload(TableStore::shared()).getContactsEx([&](const ContactsDownload::Outcome &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // The contact goes in by its lId, under the launch parameter cdId.
    Assignment *openAssignment(int cdId)
    {
        return showNamed<Assignment>(CardScreenNames::kGroupAssignment, {{QStringLiteral("cdId"), cdId}});
    }
    // Turns ticked rows into group ids in row order, so a check against several ids also depends
    // on the order of groups().
    static QList<int> tickedIds(const Assignment *screen)
    {
        QList<int> out;
        for (int i = 0; i < screen->groups().size(); ++i)
            if (screen->isTicked(i))
                out << screen->groups()[i].lId;
        return out;
    }
    // Gives -1 for a group that is not listed. The callers use the result as a row without a
    // check, so they ask only for groups the sample user has.
    static int rowOf(const Assignment *screen, int groupId)
    {
        for (int i = 0; i < screen->groups().size(); ++i)
            if (screen->groups()[i].lId == groupId)
                return i;
        return -1;
    }
    // Flattens the letter sections and sorts the ids as text, so the order on screen does not
    // matter. An expected list must be in text order too; with four-digit ids that is also number
    // order.
    static QStringList memberIds(const Members *list)
    {
        QStringList out;
        for (const ContactSection &s : list->sections())
            for (const ContactsDetail &c : s.contacts)
                out << QString::number(c.lId);
        out.sort();
        return out;
    }
    // A contact missing from the table reads as the group text of a fresh ContactsDetail instead
    // of failing the test here.
    QString storedText(int lId) { return CardTables::contact(TableStore::shared(), lId).value_or(ContactsDetail{}).group_ids; }
    // A picture of the window in the temporary folder, to look at.
    void saveShot(const QString &name) { window->grab().save(QDir::temp().filePath(name + QStringLiteral(".png"))); }
    // Presents the management modally from the root, as the holder does.
    Management *presentManagement()
    {
        // A plain root controller gives the modal something to be presented from.
        show(new ViewController);
        auto *screen = new Management;
        nav->topViewController()->presentViewController(new NavigationController(screen), false);
        // Lets the events posted by the presentation run before the caller touches the table or
        // its fields.
        QCoreApplication::processEvents();
        return screen;
    }
};

TEST_F(CardGroupsTest, AssignmentTicksWholeTokensAndKeepsUnlistedGroups)
{
    Assignment *screen = openAssignment(3004); // "[13]"
    EXPECT_EQ(screen->title(), QStringLiteral("名片分组"));
    // The text "[13]" contains the digit 3 as well, yet group 3 must stay unticked: a group counts
    // only as a whole token.
    EXPECT_EQ(tickedIds(screen), QList<int>{13});
    saveShot(QStringLiteral("group_assignment"));
    const auto *cell = dynamic_cast<KIVCheckTableViewCell *>(screen->tableView()->cellForRow({0, rowOf(screen, 13)}));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isChecked());

    // A frequent contact in the company group: unticking 13 keeps "[4]" and "[2]".
    ASSERT_TRUE(CardTables::storeGroupIds(TableStore::shared(), 3004, QStringLiteral("[13][4][2]")));
    // The screen read "[13]" when it opened, so it has to read the contact again to see the text
    // just stored.
    screen->loadLocalData();
    // 13 is ticked after the reload, so this tap takes the tick away.
    screen->tableView()->tapRow({0, rowOf(screen, 13)});
    // Group 4 has no row here, so no tick can stand for it and its token must be carried over. As
    // "[4]" remains, no "[1]" is added, and the frequent mark "[2]" stays last.
    EXPECT_EQ(screen->groupIdsText(), QStringLiteral("[4][2]"));

    // Nothing ticked on a frequent contact in no group.
    Assignment *frequent = openAssignment(3006); // "[1][2]"
    EXPECT_TRUE(tickedIds(frequent).isEmpty());
    // With no group ticked, "[1]" stands for no group, and the frequent mark follows it.
    EXPECT_EQ(frequent->groupIdsText(), QStringLiteral("[1][2]"));
}

TEST_F(CardGroupsTest, AssignmentSavesThenPopsAndTheGroupListsTheContact)
{
    Assignment *screen = openAssignment(3001); // "[1]"
    // Ticking 11 turns "[1]" into "[11]": the token for no group goes as soon as there is a real
    // one.
    screen->tableView()->tapRow({0, rowOf(screen, 11)});
    screen->finishClicked();
    ASSERT_TRUE(waitForRequests(QStringLiteral("moveContacts"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("moveContacts")).fields.value(QStringLiteral("p.str1")), QStringLiteral("[11]"));
    // The screen leaves only after a successful save, so the root being back on top shows that the
    // reply was taken. The stored text is read after that.
    ASSERT_TRUE(waitUntil([&] { return top() == root; }));
    EXPECT_EQ(storedText(3001), QStringLiteral("[11]"));

    // The test starts no second download, so the new member has to come from what the save left in
    // the local table.
    Members *members = showNamed<Members>(CardScreenNames::kGroupMembers,
                                          {{QStringLiteral("groupId"), QStringLiteral("11")},
                                           {QStringLiteral("groupName"), QStringLiteral("供应商")}});
    EXPECT_EQ(members->title(), QStringLiteral("供应商"));
    EXPECT_EQ(memberIds(members), QStringList{QStringLiteral("3001")});
    saveShot(QStringLiteral("group_members"));
}

TEST_F(CardGroupsTest, ARefusedSaveStaysOpen)
{
    // The contact goes into the local table alone. The screen can open it like any other, but the
    // back end does not know it.
    ContactsDetail gone;
    gone.lId = 999; // not the user's: the back end refuses it
    gone.group_ids = QStringLiteral("[3]");
    TableStore::shared().insert(gone);
    Assignment *screen = openAssignment(999);
    screen->finishClicked();
    ASSERT_TRUE(waitForRequests(QStringLiteral("moveContacts"), 1));
    // The request having gone out is not enough: the screen would also still be open before the
    // answer. Waiting for the reply makes the next checks speak about the refusal.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(alerts->messages().size(), 1);
    // A refused save must leave the local text as it was.
    EXPECT_EQ(storedText(999), QStringLiteral("[3]"));
}

TEST_F(CardGroupsTest, AGroupAddedInTheAssignmentIsTickedAndStored)
{
    Assignment *screen = openAssignment(3005); // "[3][13][2]"
    screen->addGroupClicked();
    // The prompt's title is checked first, so the answers below are known to go to the new-group
    // prompt.
    ASSERT_EQ(alerts->shown().back().title, QStringLiteral("添加到新分组"));
    // Button 0 cancels, so the name typed beside it is dropped. Button 1 confirms, and below it is
    // pressed with an empty name.
    alerts->answer(0, {QStringLiteral("展会")});
    screen->addGroupClicked();
    alerts->answer(1, {QString()});
    // Gives a request sent by mistake time to reach the back end before the count of zero is
    // checked.
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/addContactsGroup")), 0) << "cancel and an empty name send nothing";

    screen->addGroupClicked();
    alerts->answer(1, {QStringLiteral("展会")});
    // The sample user has three groups, so a fourth row means the reply has arrived and been taken
    // into the list.
    ASSERT_TRUE(waitUntil([&] { return screen->groups().size() == 4; }));
    const ContactsGroupDetail added = screen->groups().last();
    // 20 is the id the sample back end gave the new group. The screen cannot know it before the
    // reply.
    EXPECT_EQ(added.lId, 20);
    // The new group is the last of four rows, so its row is 3.
    EXPECT_TRUE(screen->isTicked(3));
    // The new token goes behind the groups already held but in front of the frequent mark:
    // "[3][13][2]" becomes "[3][13][20][2]". It is stored without the finish button being pressed.
    EXPECT_EQ(storedText(3005), QStringLiteral("[3][13][20][2]"));
    EXPECT_TRUE(TableStore::shared().exists(added));
    // The screen's own text must agree with the stored one, or a later save would send a text
    // without group 20.
    EXPECT_EQ(screen->groupIdsText(), QStringLiteral("[3][13][20][2]"));
}

TEST_F(CardGroupsTest, ManagementAddsRenamesAndDeletes)
{
    Management *screen = presentManagement();
    EXPECT_EQ(screen->title(), QStringLiteral("分组管理"));
    ASSERT_EQ(screen->groups().size(), 3);

    screen->addGroupClicked();
    // Two spaces are not an empty name. They are sent as typed, untrimmed, and it is the back end
    // that refuses them, unlike the empty name in the assignment, which sends nothing.
    alerts->answer(1, {QStringLiteral("  ")});
    ASSERT_TRUE(waitForRequests(QStringLiteral("addContactsGroup"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("addContactsGroup")).fields.value(QStringLiteral("p.str1")), QStringLiteral("  "));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(screen->groups().size(), 3) << "a blank name is refused";
    ASSERT_EQ(alerts->messages().count(QStringLiteral("分组名称不能为空")), 1);
    // Closes the refusal alert before the next prompt is opened.
    alerts->answer(0);
    screen->addGroupClicked();
    alerts->answer(1, {QStringLiteral("展会")});
    ASSERT_TRUE(waitUntil([&] { return screen->groups().size() == 4; }));
    saveShot(QStringLiteral("group_management"));

    // Ending an edit sends the name even unchanged.
    const int tag = Management::kFieldTagBase;
    // The base tag belongs to row 0, which is why the checks below compare with groups()[0].
    screen->nameFieldBeganEditing(tag);
    screen->nameFieldEndedEditing(tag, screen->groups()[0].name);
    ASSERT_TRUE(waitForRequests(QStringLiteral("updateContactsGroup"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("updateContactsGroup")).fields.value(QStringLiteral("p.id")),
              QString::number(screen->groups()[0].lId));
    EXPECT_EQ(lastRequest(QStringLiteral("updateContactsGroup")).fields.value(QStringLiteral("p.str1")), screen->groups()[0].name);

    // A delete goes after the reply, from the screen and the local table.
    const ContactsGroupDetail first = screen->groups()[0];
    // Makes sure the row was there at the start, so that its absence at the end means something.
    // The group was copied out because groups()[0] is another group once the delete is through.
    ASSERT_TRUE(TableStore::shared().exists(first));
    screen->tableView()->showDeleteConfirmation({0, 0});
    screen->tableView()->confirmDelete();
    ASSERT_TRUE(waitForRequests(QStringLiteral("delContactsGroup"), 1));
    // Three imported groups and the added one made four, so three rows show that the delete was
    // taken.
    ASSERT_TRUE(waitUntil([&] { return screen->groups().size() == 3; }));
    EXPECT_FALSE(TableStore::shared().exists(first));
}

TEST_F(CardGroupsTest, DeleteControlLeavesTheWholeNameBesideIt)
{
    Management *screen = presentManagement();
    ASSERT_FALSE(screen->groups().isEmpty());
    TableView *table = screen->tableView();
    QLineEdit *field = screen->nameField(0);
    ASSERT_NE(field, nullptr);
    QPushButton *control = nullptr;
    // The delete controls share one object name, so the one for the first row is picked by
    // position: its centre must lie above that row's bottom edge.
    for (QPushButton *button : table->findChildren<QPushButton *>(QStringLiteral("editingDeleteControl")))
        if (button->geometry().center().y() < table->rectForRow({0, 0}).bottom())
            control = button;
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
    QCoreApplication::processEvents();
    saveShot(QStringLiteral("group_management_delete"));
    // The field is fetched again after the click, because the table may have laid out or rebuilt
    // the row when it opened the confirmation.
    field = screen->nameField(0);
    ASSERT_NE(field, nullptr);
    // The field and the control can sit in different parents, so both are mapped into the table's
    // coordinates before their edges are compared.
    const QPoint fieldLeft = field->mapTo(table, QPoint(0, 0));
    const QRect controlRect(control->mapTo(table, QPoint(0, 0)), control->size());
    EXPECT_GE(fieldLeft.x(), controlRect.right()) << "the name slid under the delete control";
    // The confirmation button shows at the right end, beside the name.
    QPushButton *confirm = nullptr;
    // isVisibleTo(table) looks only at the widgets between the button and the table, so it does
    // not depend on the window itself being on screen.
    for (QPushButton *button : table->findChildren<QPushButton *>())
        if (button->isVisibleTo(table) && button->text() == QStringLiteral("删除"))
            confirm = button;
    ASSERT_NE(confirm, nullptr);
    // Measured to the end of the written name, not of the field: the field may reach under the
    // button as long as the text does not.
    EXPECT_GT(confirm->mapTo(table, QPoint(0, 0)).x(), fieldLeft.x() + field->fontMetrics().horizontalAdvance(field->text()));
}

TEST_F(CardGroupsTest, DoneWhileEditingClosesAfterTheRename)
{
    // Closing may delete the modal and the screen in it. The QPointers then turn null instead of
    // dangling.
    QPointer<Management> screen = presentManagement();
    QPointer<NavigationController> modal = screen->navigationController();
    ASSERT_NE(modal, nullptr);
    QLineEdit *field = screen->nameField(1);
    ASSERT_NE(field, nullptr);
    QFocusEvent in(QEvent::FocusIn);
    // The focus event is sent by hand, so the edit begins without the window having to hold the
    // real keyboard focus.
    QCoreApplication::sendEvent(field, &in);
    field->setText(QStringLiteral("老客户"));
    // The name is still being edited, so this has to send the rename first. Until its reply
    // arrives only the closing flag is set and the modal stays up.
    screen->finishClicked();
    EXPECT_EQ(screen->closingFlag(), 1);
    EXPECT_TRUE(modal->isVisible()) << "stays until the rename is taken";
    ASSERT_TRUE(waitForRequests(QStringLiteral("updateContactsGroup"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("updateContactsGroup")).fields.value(QStringLiteral("p.str1")), QStringLiteral("老客户"));
    // Either outcome counts as closed: a deleted controller or a hidden one.
    ASSERT_TRUE(waitUntil([&] { return !modal || !modal->isVisible(); }));
}

TEST_F(CardGroupsTest, MembersByWholeTokenAndADeleteLeavesTheHolder)
{
    // Whole tokens again: group 3 must not list 3004, whose text is "[13]", and 3005 belongs to 3
    // and 13 alike. Group 11 shows that a group without members gives an empty list.
    const struct
    {
        const char *group;
        QStringList members;
    } cases[] = {
        {"3", {QStringLiteral("3003"), QStringLiteral("3005"), QStringLiteral("3009")}},
        {"13", {QStringLiteral("3004"), QStringLiteral("3005")}},
        {"4", {QStringLiteral("3007")}},
        {"11", {}},
    };
    for (const auto &c : cases) {
        Members *list = showNamed<Members>(CardScreenNames::kGroupMembers, {{QStringLiteral("groupId"), QString::fromLatin1(c.group)}});
        EXPECT_EQ(memberIds(list), c.members) << c.group;
    }

    Members *list = showNamed<Members>(CardScreenNames::kGroupMembers, {{QStringLiteral("groupId"), QStringLiteral("13")}});
    const IndexPath first{0, 0};
    // The id is copied before the delete, because the row and its place in the sections are gone
    // afterwards.
    const int deleted = list->sections()[0].contacts[0].lId;
    list->tableView()->showDeleteConfirmation(first);
    list->tableView()->confirmDelete();
    // Group 13 had two members, 3004 and 3005. One must be left straight after the confirmation,
    // before any reply is waited for.
    EXPECT_EQ(memberIds(list).size(), 1) << "gone at once";
    ASSERT_TRUE(waitForRequests(QStringLiteral("delContacts"), 1));
    // The local row goes later than the one on screen, so this is waited for.
    ASSERT_TRUE(waitUntil([&] { return !CardTables::contact(TableStore::shared(), deleted); }));
    Members *other = showNamed<Members>(CardScreenNames::kGroupMembers, {{QStringLiteral("groupId"), QStringLiteral("3")}});
    EXPECT_FALSE(memberIds(other).contains(QString::number(deleted)));

    list = showNamed<Members>(CardScreenNames::kGroupMembers, {{QStringLiteral("groupId"), QStringLiteral("13")}});
    // The remaining member has moved up to the first row.
    list->tableView()->tapRow({0, 0});
    auto *detail = dynamic_cast<KIVContactsCardDetailViewController *>(top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->mode(), 0);
}

// 130 members are enough to show a limit of a hundred anywhere on the way from the table to the
// list.
TEST_F(CardGroupsTest, NoCapOfAHundredMembers)
{
    QList<ContactsDetail> many;
    for (int i = 0; i < 130; ++i) {
        ContactsDetail c;
        c.lId = 10000 + i;
        c.user_id = 20000 + i;
        // Every other contact also carries the frequent mark, which must not change its membership
        // of group 11.
        c.group_ids = i % 2 ? QStringLiteral("[11]") : QStringLiteral("[11][2]");
        many << c;
    }
    // The odd one out: "[111]" contains the digits 11 but is another group, so the count must be
    // 130 and not 131.
    many << ContactsDetail{};
    many.last().lId = 99999;
    many.last().group_ids = QStringLiteral("[111]");
    ASSERT_TRUE(TableStore::shared().merge(many));
    EXPECT_EQ(CardTables::members(TableStore::shared(), 11).size(), 130);
}

TEST_F(CardGroupsTest, UserCardShowsFilledFieldsAndExchangesOnce)
{
    // Operation flag 2 shows another user's card, fetched by the user id.
    UserCard *screen = showNamed<UserCard>(CardScreenNames::kUserCard,
                                           {{QStringLiteral("operationFlag"), 2}, {QStringLiteral("userId"), 1025}});
    ASSERT_NE(screen->exchangeButton(), nullptr);
    // The exchange needs the id that comes with the card, so the button stays disabled until the
    // card is there.
    EXPECT_FALSE(screen->exchangeButton()->isEnabled()) << "waits for the card";
    ASSERT_TRUE(waitForRequests(QStringLiteral("getUserCard"), 1));
    EXPECT_EQ(lastRequest(QStringLiteral("getUserCard")).fields.value(QStringLiteral("p.id")), QStringLiteral("1025"));
    ASSERT_TRUE(waitUntil([&] { return !screen->rows().isEmpty(); }));
    QStringList keys;
    for (const UserCardRow &row : screen->rows())
        keys << row.key;
    // Only fields with a value become rows. That puts the mobile number in row 1, the row tapped
    // below.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("name"), QStringLiteral("mobile"), QStringLiteral("email")}));
    saveShot(QStringLiteral("user_card"));

    screen->tableView()->tapRow({0, 1});
    ASSERT_FALSE(sheets->shown().empty());
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("请选择沟通方式"));

    // The button is asked for again, as filling the rows may have replaced the one seen at the
    // start.
    ASSERT_NE(screen->exchangeButton(), nullptr);
    EXPECT_TRUE(screen->exchangeButton()->isEnabled());
    screen->exchangeButton()->click();
    ASSERT_TRUE(waitForRequests(QStringLiteral("receiveContacts"), 1));
    // The exchange goes by an id of its own, 78 here, and not by the user id 1025 that fetched the
    // card.
    EXPECT_EQ(lastRequest(QStringLiteral("receiveContacts")).fields.value(QStringLiteral("p.id")), QStringLiteral("78"));
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains(QStringLiteral("名片交换成功")); }));
    screen->tableView()->reloadData();
    // Carries out pending deleteLater() calls now. A button already given up would otherwise still
    // be found among the children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->exchangeButton(), nullptr) << "the button stays gone";
    for (QPushButton *b : screen->findChildren<QPushButton *>())
        EXPECT_FALSE(b->isVisible() && b->text() == QStringLiteral("交换名片"));

    // The exchange filed the card: the next download brings the contact.
    bool done = false;
    ContactsDownload(TableStore::shared()).getContactsEx([&](const ContactsDownload::Outcome &) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The contact is looked up by user_id, as the test does not know the lId the back end gave it.
    EXPECT_FALSE(TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), 1025)).isEmpty());
}

TEST_F(CardGroupsTest, UserCardFormModesSendNothing)
{
    // Flag 1 shows the card as a form and flag 0 adds a new one. Neither is given a user id, so
    // there is no card to fetch.
    UserCard *form = showNamed<UserCard>(CardScreenNames::kUserCard, {{QStringLiteral("operationFlag"), 1}});
    EXPECT_EQ(form->title(), QStringLiteral("名片详情"));
    EXPECT_EQ(form->tableView()->numberOfRows(0), 10); // nine fields and "我的二维码"
    form->rightBBIClicked();
    EXPECT_TRUE(form->isEditing());
    // Editing takes the QR code row away, leaving the nine fields.
    EXPECT_EQ(form->tableView()->numberOfRows(0), 9);
    UserCard *add = showNamed<UserCard>(CardScreenNames::kUserCard, {{QStringLiteral("operationFlag"), 0}});
    EXPECT_EQ(add->title(), QStringLiteral("添加名片"));
    // A request sent by mistake gets time to arrive before the zero is checked.
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getUserCard")), 0);
}

TEST_F(CardGroupsTest, HolderOpensTheRealScreens)
{
    auto *holder = showNamed<KIVContactsCardListViewController>(CardScreenNames::kCardHolder);
    holder->manageGroups();
    ASSERT_NE(holder->presentedViewController(), nullptr);
    // The management comes inside a navigation controller of its own, the same arrangement
    // presentManagement() builds, so the tests above run it as the holder does.
    auto *modal = dynamic_cast<NavigationController *>(holder->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_NE(dynamic_cast<Management *>(modal->topViewController()), nullptr);
}

} // namespace
