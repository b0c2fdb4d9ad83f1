// The user search and the card-exchange request sent from it.
#include "ContactsTabFixture.h"

#include <QLineEdit>

#include "imcontacts/AddFriendCell.h"
#include "imcontacts/AddFriendViewController.h"
#include "samplebackend/actions/ContactsSampleState.h"

// Drives the user search screen with typed keywords and checks both what reaches the sample
// backend and what stays on screen or in the local table. Each test calls search() first, which
// opens the screen once and leaves it in the shared pointer that the test then reads. The
// card-exchange request follows from tapping a found row and answering the alert that appears, so
// the order is search, tap, answer, wait for the effect. Success shows as an emptied result list
// and a stored contact, refusal as an alert with the field and results untouched.
class AddFriendTest : public ContactsTabFixture
{
protected:
    // Non-fatal EXPECT checks are used because ASSERT needs a void function. A non-empty keyword
    // must match at least one user, or the wait fails.
    AddFriendViewController *search(const QString &keyword)
    {
        if (!screen)
            screen = open<AddFriendViewController>(QStringLiteral("AddFriendViewController"));
        const int before = backend.requestCount(QStringLiteral("/app/searchUser"));
        screen->textField()->setText(keyword);
        screen->searchAction();
        if (!keyword.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return !screen->dataSource().isEmpty(); }));
        }
        drainEvents();
        // The count is read after pending events have run, so a second request sent by the same
        // action would show up too.
        EXPECT_EQ(backend.requestCount(QStringLiteral("/app/searchUser")), before + (keyword.isEmpty() ? 0 : 1));
        return screen;
    }
    AddFriendViewController *screen = nullptr;
};

TEST_F(AddFriendTest, KeywordFindsUsersAndAnEmptyOneSendsNothing)
{
    search(QStringLiteral("吴"));
    EXPECT_EQ(screen->title(), tr("friend.add"));
    EXPECT_EQ(sentTo(QStringLiteral("searchUser")).last().value(QStringLiteral("p.q.k")), QStringLiteral("吴"));
    ASSERT_EQ(screen->dataSource().size(), 1);
    EXPECT_EQ(screen->dataSource()[0].lId, 2006);
    auto *cell = dynamic_cast<AddFriendCell *>(screen->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("吴十"));
    EXPECT_EQ(screen->tableView()->rectForRow({0, 0}).height(), 50);
    // The label is 30 high and centred in a 50-high row: (50 - 30) / 2 = 10.
    EXPECT_EQ(cell->addLabel()->geometry().y(), (50 - 30) / 2);
    EXPECT_LE(cell->textLabel()->geometry().right(), cell->addLabel()->geometry().left());

    // An empty field keeps the results and sends nothing.
    search(QString());
    EXPECT_EQ(screen->dataSource().size(), 1);
}

TEST_F(AddFriendTest, OkWithoutTextSendsTheDefaultMessageAndMarksTheContactInvited)
{
    // 吴十 asked first: the exchange completes and the reply holds the contact.
    backend.withLock([&] { sampleApplyForCard(backend, 2006, 1024, QString()); });
    search(QStringLiteral("吴"));
    screen->tableView()->tapRow({0, 0});
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, tr("saySomething"));
    // Button 1 sends and button 0 cancels. The null text makes the screen fill in the default
    // message checked below.
    ASSERT_TRUE(alerts->answer(1, {QString()}));
    ASSERT_TRUE(waitUntil([&] { return screen->dataSource().isEmpty(); }));
    const QMap<QString, QString> sent = sentTo(QStringLiteral("addContacts")).last();
    EXPECT_EQ(sent.value(QStringLiteral("p.id")), QStringLiteral("2006"));
    EXPECT_EQ(sent.value(QStringLiteral("p.option")), QStringLiteral("1"));
    EXPECT_EQ(sent.value(QStringLiteral("p.str1")), QStringLiteral("张三 申请与你交换名片"));
    EXPECT_TRUE(screen->textField()->text().isEmpty());
    const QList<ContactsDetail> stored = TableStore::shared().search<ContactsDetail>();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].user_id, 2006);
    EXPECT_EQ(stored[0].inviteFlag, 1);
    // Both lookups take the contact's lId, not its user_id; lId + 1 shows that an unknown id is
    // not matched.
    EXPECT_TRUE(AddFriendViewController::hasSendBuddyRequest(stored[0].lId));
    EXPECT_TRUE(AddFriendViewController::didBuddyExist(stored[0].lId));
    EXPECT_FALSE(AddFriendViewController::didBuddyExist(stored[0].lId + 1));
}

TEST_F(AddFriendTest, RefusedRequestKeepsFieldAndResults)
{
    // This finds the logged-in user's own card, which is why the backend refuses the exchange.
    search(QStringLiteral("张三"));
    screen->tableView()->tapRow({0, 0});
    ASSERT_TRUE(alerts->answer(1, {QStringLiteral("<b>你好</b>")}));
    // The request must have been recorded before index 0 is read; the refusal alert comes later
    // and has its own wait.
    ASSERT_TRUE(waitForRequests(QStringLiteral("addContacts"), 1));
    EXPECT_EQ(sentTo(QStringLiteral("addContacts"))[0].value(QStringLiteral("p.str1")), QStringLiteral("<b>你好</b>"));
    ASSERT_TRUE(waitUntil([&] { return alertTexts().contains(QStringLiteral("不能与自己交换名片")); }));
    EXPECT_EQ(screen->dataSource().size(), 1);
    EXPECT_EQ(screen->textField()->text(), QStringLiteral("张三"));
    EXPECT_TRUE(TableStore::shared().search<ContactsDetail>().isEmpty());

    // Cancel sends nothing.
    screen->tableView()->tapRow({0, 0});
    ASSERT_TRUE(alerts->answer(0, {QStringLiteral("x")}));
    drainEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/addContacts")), 1);
}
