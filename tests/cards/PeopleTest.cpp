// The follow lists and the person detail against the sample back end, user 1024 (张三).
#include "CardsTestSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cards/KIVContactsCardDetailViewController.h"
#include "cards/KIVPersonFollowedListViewController.h"
#include "cards/KIVUserDetailWithEntireActionViewController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "support/Finger.h"
#include "ui/IMSearchBar.h"
#include "ui/KIVContactsTableViewCell.h"

namespace {

using FollowList = KIVPersonFollowedListViewController;
using Person = KIVUserDetailWithEntireActionViewController;

// Helpers for the tests of both screens. The list helper waits for its first page, while the
// person helper returns at once, so a test can look at the screen before the profile reply and
// then call profileLoaded. Requests are checked through the inherited back end, which records what
// the screens send.
class PeopleTest : public CardsTest
{
protected:
    // With EXH_SHOTS set, the window as a PNG in that folder, to look at.
    void shot(const QString &name)
    {
        // The picture is taken on request only, so a normal run writes nothing. The folder must
        // exist, because saving a pixmap does not create it, and the result of the save is
        // dropped, so a failed picture does not fail the test.
        if (qEnvironmentVariableIsSet("EXH_SHOTS"))
            window->grab().save(qEnvironmentVariable("EXH_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Returns once the opening refresh has ended, so a caller can read rows and recorded requests
    // straight away. The checks use EXPECT because ASSERT cannot leave a function that returns a
    // value; a list that did not open is reported and comes back as null.
    FollowList *showList(int flag)
    {
        auto *list = showNamed<FollowList>(QStringLiteral("personFollowedList"), {{QStringLiteral("operationFlag"), flag}});
        EXPECT_TRUE(list && waitUntil([list] { return !list->tableView()->isRefreshing(); }));
        return list;
    }
    // Does not wait for the profile. Flag 0 gives the full layout with the card button, flag 1 the
    // lower one used when coming from the person's card.
    Person *showPerson(int userId, int flag = 0)
    {
        auto *person = showNamed<Person>(QStringLiteral("KIVUserDetailWithEntireActionViewController"),
                                         {{QStringLiteral("userId"), userId}, {QStringLiteral("operationFlag"), flag}});
        return person;
    }
    // The optional is filled by a taken reply. After a refusal it stays empty, so this must not be
    // used to wait for one.
    bool profileLoaded(Person *person) { return waitUntil([person] { return person->userInfoDetail().has_value(); }); }
    // Reads the names from the list's data and not from its cells, so rows outside the visible
    // part count too and the job title is not mixed in.
    static QStringList rowTitles(FollowList *list)
    {
        QStringList out;
        for (const UserInfo4List &p : list->dataArray())
            out << p.name;
        return out;
    }
    // Looked up anew on each call, so no test holds a button pointer across a change of the row.
    // Null means either that the top row has no cell or that its layout has no card button.
    static QPushButton *cardButton(Person *person)
    {
        TableViewCell *top = person->tableView()->cellForRow({0, 0});
        return top ? top->contentView()->findChild<QPushButton *>(QStringLiteral("cardButton")) : nullptr;
    }
    // The action answers with the given code for every request from now on.
    void refuse(const QString &action, int code = 120001)
    {
        // The handler is registered under the action's own path and so answers in place of the
        // sample one. It captures the code by value because it runs long after this call has
        // returned. The message is the text the tests expect to find in the alert.
        backend.registerAction(QStringLiteral("/app/") + action, true, [code](SampleBackend &, const BackendRequest &) {
            return BackendReply::error(code, QStringLiteral("操作失败"));
        });
    }
    // The complete field set of a list request. Tests compare the whole map, so a missing field or
    // an extra one fails as well as a wrong value. Sort, time and position are sent, but empty.
    QMap<QString, QString> pageFields(const QString &keyword, const QString &no) const
    {
        return {{QStringLiteral("p.q.k"), keyword},       {QStringLiteral("p.q.no"), no},
                {QStringLiteral("p.q.size"), QStringLiteral("5")}, {QStringLiteral("p.q.sort"), QString()},
                {QStringLiteral("p.q.ts"), QString()},    {QStringLiteral("p.q.lon"), QString()},
                {QStringLiteral("p.q.lat"), QString()}};
    }
};

// Flag 0 lists the people the user follows, flag 1 those who follow the user. The 5 rows of the
// first case are one full page of a longer list; the 4 of the second are less than a page.
TEST_F(PeopleTest, EachVariantAsksItsOwnListAndShowsPersonRows)
{
    struct Case
    {
        int flag;
        QString title;
        QString action;
        int rows;
    };
    const Case cases[] = {{0, QStringLiteral("关注的人"), QStringLiteral("searchFollow"), 5},
                          {1, QStringLiteral("关注我的人"), QStringLiteral("searchMyFollow"), 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // Forgets the requests of the previous case, so that the count of exactly one belongs to
        // the screen opened next.
        backend.clearRequests();
        FollowList *list = showList(c.flag);
        EXPECT_EQ(list->title(), c.title);
        ASSERT_EQ(backend.requestCount(QStringLiteral("/app/") + c.action), 1);
        EXPECT_EQ(lastRequest(c.action).fields, pageFields(QString(), QStringLiteral("1")));
        EXPECT_EQ(list->dataArray().size(), c.rows);
    }
    FollowList *list = showList(0);
    // The cast also checks the cell class. Row 1 has both a name and a job title, which the cell
    // joins with " | ", and the organisation goes on the second line.
    auto *cell = dynamic_cast<KIVContactsTableViewCell *>(list->tableView()->cellForRow({0, 1}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("赵六 | 技术总监"));
    EXPECT_EQ(cell->subtitleLabel()->text(), QStringLiteral("苏州精密机械有限公司"));
    // Names come from other users, so the label must show markup characters as they are and not
    // interpret them.
    EXPECT_EQ(cell->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(list->tableView()->rectForRow({0, 1}).height(), 60);
    shot(QStringLiteral("people_follow_list"));
}

// The sample list holds 7 people in pages of 5, so page 1 brings 5 rows, page 2 the remaining 2,
// and a third request must not be sent.
TEST_F(PeopleTest, LoadMoreStopsAtTheTotalAndASearchStaysWithTheList)
{
    FollowList *list = showList(0);
    list->loadMoreData();
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 7; }));
    EXPECT_EQ(lastRequest(QStringLiteral("searchFollow")).fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    // The count is taken after page 2 has arrived. The settle after the next call gives an
    // unwanted request time to show up, otherwise the comparison would pass too early.
    const int asked = backend.requestCount(QStringLiteral("/app/searchFollow"));
    list->loadMoreData();
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/searchFollow")), asked) << "no page after the total";
    EXPECT_EQ(list->tableView()->loadMoreState(), TableView::LoadMoreState::NoMoreData);

    // 王五, 吴十 and Alice Chen hold no "李"; search "五" then page on with it.
    list->searchBar()->setText(QStringLiteral("五"));
    // The result replaces the 7 rows already loaded. Waiting for the exact titles, not for a row
    // count, makes sure the reply to the search is the one on screen.
    list->searchButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return rowTitles(list) == QStringList{QStringLiteral("王五")}; }));
    EXPECT_EQ(lastRequest(QStringLiteral("searchFollow")).fields, pageFields(QStringLiteral("五"), QStringLiteral("1")));
    list->tableView()->beginRefreshingNow();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }));
    EXPECT_EQ(lastRequest(QStringLiteral("searchFollow")).fields.value(QStringLiteral("p.q.k")), QStringLiteral("五"));
    EXPECT_EQ(rowTitles(list), QStringList{QStringLiteral("王五")}) << "a refresh keeps the search";

    // Clearing the text goes back to the whole list.
    list->searchBar()->setText(QString());
    // Emptying the text is enough, no press of the search button is needed. Five rows are the
    // first page again, so paging has started over too.
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 5; }));
    EXPECT_EQ(lastRequest(QStringLiteral("searchFollow")).fields.value(QStringLiteral("p.q.k")), QString());
}

// Does with a finger what the test before does by calling loadMoreData, so the way from the
// gesture to the request is covered as well.
TEST_F(PeopleTest, PushingUpTheShortListLoadsTheNextPage)
{
    FollowList *list = showList(0);
    ASSERT_EQ(list->dataArray().size(), 5);
    const QStringList firstPage = rowTitles(list);
    TableView *table = list->tableView();
    // This is the condition that makes the case special: content shorter than the viewport has
    // nothing to scroll, so the push itself has to bring the next page.
    ASSERT_LT(table->contentHeight(), table->viewport()->height()) << "the first page fits on the screen";
    Finger finger(window.get());
    const QPoint row = finger.centreOf(table->cellForRow({0, 2}));
    // The finger goes up 150 pixels from the centre of the third row, two and a half rows of 60.
    finger.drag(row, row - QPoint(0, 150));
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 7; }));
    EXPECT_EQ(lastRequest(QStringLiteral("searchFollow")).fields, pageFields(QString(), QStringLiteral("2")));
    EXPECT_EQ(rowTitles(list).mid(0, 5), firstPage) << "the second page goes under the first";
    shot(QStringLiteral("people_follow_list_more"));
}

TEST_F(PeopleTest, SearchPagesCarryTheKeyword)
{
    // A back end with twelve people named 李 among many: pages of five.
    backend.registerAction(QStringLiteral("/app/searchFollow"), true, [](SampleBackend &, const BackendRequest &r) {
        // The total depends on the keyword, 12 with one and 30 without. A page request that lost
        // the keyword would thus change both the names and the point where paging stops.
        const int total = r.field(QStringLiteral("p.q.k")).isEmpty() ? 30 : 12;
        const int no = int(r.intField(QStringLiteral("p.q.no")));
        QJsonArray list;
        // The slice is cut at the total: for page 3 of 12, i runs from 10 to min(12, 15) = 12,
        // which gives two rows with the ids 3010 and 3011. Page 4 would be empty.
        for (int i = (no - 1) * 5; i < std::min(total, no * 5); ++i)
            list.append(QJsonObject{{QStringLiteral("id"), 3000 + i}, {QStringLiteral("name"), r.field(QStringLiteral("p.q.k")) + QString::number(i)}});
        return BackendReply::ok(QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("list"), list}});
    });
    FollowList *list = showList(0);
    // Drops the request of the opening load, so that the requests counted below are those of the
    // search.
    backend.clearRequests();
    list->searchBar()->setText(QStringLiteral("李"));
    list->searchButtonClicked();
    // The footer asks for the next pages as the end of the list comes into view.
    auto loadUntilTheEnd = [&] {
        // Each round lets the running load finish before asking for more. The limit of 10 ends the
        // loop when paging is stuck, and the final size then fails the test. A round may also ask
        // with all 12 rows present, which must send nothing.
        for (int i = 0; i < 10 && list->dataArray().size() < 12; ++i) {
            waitUntil([&] { return !list->isLoading(); });
            list->loadMoreData();
        }
        return list->dataArray().size() == 12;
    };
    ASSERT_TRUE(loadUntilTheEnd());
    const auto sent = backend.requests(QStringLiteral("/app/searchFollow"));
    ASSERT_EQ(sent.size(), 3) << "pages 1 to 3, none after the total";
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(sent[page - 1].fields, pageFields(QStringLiteral("李"), QString::number(page)));
    // The handler names a row by keyword and index, so the twelfth row ends in 11 and shows that
    // the last page came from the search.
    EXPECT_EQ(list->dataArray().last().name, QStringLiteral("李11"));
    list->loadMoreData();
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/searchFollow")), 3);
}

TEST_F(PeopleTest, ARefusedPageKeepsTheRowsAndEndsTheControls)
{
    FollowList *list = showList(0);
    const qsizetype rows = list->dataArray().size();
    ASSERT_GE(rows, 5);
    refuse(QStringLiteral("searchFollow"));
    list->tableView()->beginRefreshingNow();
    // Both conditions are needed: the end of the refresh alone does not show that the refusal was
    // reported, and the alert alone does not show that the control was released.
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing() && alerts->shown().size() == 1; }));
    EXPECT_EQ(list->dataArray().size(), rows);
    list->loadMoreData();
    // At least two alerts, not exactly two, because a footer that is ready again may send another
    // request that is refused as well. The loop below therefore checks the text of each message.
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore() && alerts->shown().size() >= 2; }));
    EXPECT_EQ(list->dataArray().size(), rows);
    // A failure must not be taken for the end of the list. With NoMoreData here the remaining page
    // could no longer be reached.
    EXPECT_EQ(list->tableView()->loadMoreState(), TableView::LoadMoreState::Idle) << "the footer may ask again";
    for (const QString &message : alerts->messages())
        EXPECT_EQ(message, QStringLiteral("操作失败"));
}

TEST_F(PeopleTest, ARowOpensThePersonDetailWithTheRowsId)
{
    FollowList *list = showList(1);
    // The id is read before the tap, from the row about to be tapped.
    const int id = list->dataArray().at(2).lId;
    list->tableView()->tapRow({0, 2});
    auto *person = dynamic_cast<Person *>(top());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->userId, id);
    // The list was opened with flag 1, but that value selects the list variant. Passed on to the
    // person, it would select the layout without a card button.
    EXPECT_EQ(person->operationFlag, 0);
    // The row must not stay marked for when the user comes back to the list.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
}

TEST_F(PeopleTest, ThePersonDetailShowsTheProfile)
{
    Person *person = showPerson(2002);
    EXPECT_EQ(person->title(), QStringLiteral("个人详情"));
    // Before the profile arrives the button offers to follow. The same button reads "已关注" further
    // down, once the reply has said that this person is followed.
    EXPECT_EQ(person->followButton()->text(), QStringLiteral("关注TA"));
    ASSERT_TRUE(profileLoaded(person));
    EXPECT_EQ(lastRequest(QStringLiteral("getUserInfo")).fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("2002")}, {QStringLiteral("p.opt"), QStringLiteral("1")}}));
    EXPECT_EQ(person->followButton()->text(), QStringLiteral("已关注"));
    QWidget *top = person->tableView()->cellForRow({0, 0})->contentView();
    EXPECT_EQ(top->findChild<QLabel *>(QStringLiteral("nameLine"))->text(), QStringLiteral("赵六 | 技术总监"));
    EXPECT_NE(top->findChild<ImageView *>(QStringLiteral("verifiedBadge")), nullptr) << "org_id 88";
    EXPECT_EQ(cardButton(person)->text(), QStringLiteral("查看名片详情")) << "a relation exists";
    // The height with the card button. The layout from the person's card, checked below, is 100.
    EXPECT_EQ(person->tableView()->rectForRow({0, 0}).height(), 130);
    QLabel *count = person->tableView()->cellForRow({1, 0})->contentView()->findChild<QLabel *>(QStringLiteral("forumCount"));
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    shot(QStringLiteral("people_person_detail"));

    // From the person's card: lower top row, no card button; no badge for org_id 0.
    Person *fromCard = showPerson(2010, 1);
    ASSERT_TRUE(profileLoaded(fromCard));
    EXPECT_EQ(fromCard->tableView()->rectForRow({0, 0}).height(), 100);
    shot(QStringLiteral("people_person_from_card"));
    EXPECT_EQ(cardButton(fromCard), nullptr);
    EXPECT_EQ(fromCard->tableView()->cellForRow({0, 0})->contentView()->findChild<ImageView *>(QStringLiteral("verifiedBadge")), nullptr);
}

TEST_F(PeopleTest, NoTitleShowsTheNameAloneAndNoAvatarTheDefaultPicture)
{
    // A reply with empty title, avatar and organisation, the values for which the screen needs a
    // fallback.
    backend.registerAction(QStringLiteral("/app/getUserInfo"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::ok(QJsonObject{{QStringLiteral("id"), 1025}, {QStringLiteral("name"), QStringLiteral("李四")},
                                            {QStringLiteral("title"), QString()}, {QStringLiteral("avatar"), QString()},
                                            {QStringLiteral("org"), QString()}, {QStringLiteral("org_id"), 0},
                                            {QStringLiteral("forum_sum"), 0}, {QStringLiteral("follow"), 0}});
    });
    Person *person = showPerson(1025);
    ASSERT_TRUE(profileLoaded(person));
    QWidget *top = person->tableView()->cellForRow({0, 0})->contentView();
    // The separator must go together with the title; "李四 | " would be wrong.
    EXPECT_EQ(top->findChild<QLabel *>(QStringLiteral("nameLine"))->text(), QStringLiteral("李四"));
    auto *avatarButton = top->findChild<QPushButton *>(QStringLiteral("avatarButton"));
    ASSERT_NE(avatarButton, nullptr);
    auto *avatar = avatarButton->findChild<ImageView *>();
    ASSERT_NE(avatar, nullptr);
    const QImage expected = Resources::image(QStringLiteral("icon_user_default"));
    // Two null images compare equal, so without this check a missing resource would let the
    // comparison below pass with no picture shown.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(avatar->image(), expected);
    shot(QStringLiteral("people_person_no_title"));
}

TEST_F(PeopleTest, ARefusedProfileAlertsOnceAndTheRowsWaitForAProfile)
{
    Person *person = showPerson(99999);
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    // Leaves time for a second alert before the messages are compared with a list of exactly one.
    settle();
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("用户不存在")});
    EXPECT_FALSE(person->userInfoDetail());
    // Both rows take their target from the profile. Without one, a tap must leave the person on
    // top.
    person->tableView()->tapRow({1, 0});
    person->tableView()->tapRow({1, 1});
    EXPECT_EQ(top(), person) << "no posts of user 0, no organisation 0";

    // No person has an id of 0 or less: nothing is asked for.
    backend.clearRequests();
    showPerson(0);
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/getUserInfo")), 0);
}

TEST_F(PeopleTest, FollowChangesFlagAndTitleTogetherOnlyWhenTaken)
{
    Person *person = showPerson(2010);
    ASSERT_TRUE(profileLoaded(person));
    person->toolBarBtn02Clicked();
    person->toolBarBtn02Clicked(); // a second tap while the first is out sends nothing
    EXPECT_EQ(person->followFlag(), 0) << "nothing changes before the reply";
    ASSERT_TRUE(waitUntil([&] { return person->followButton()->text() == QStringLiteral("已关注"); }));
    // Two taps, one request: the second came before the reply to the first.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/followUser")), 1);
    EXPECT_EQ(lastRequest(QStringLiteral("followUser")).fields.value(QStringLiteral("p.opt")), QStringLiteral("1"));
    // Read right after the text has changed, without another wait, so a flag that followed later
    // than the title would be caught.
    EXPECT_EQ(person->followFlag(), 1);

    // Unfollow asks first; "取消" keeps everything, "是的" sends "0".
    person->toolBarBtn02Clicked();
    // The recorder keeps the alerts already answered, so the counts in this test go up: 1 and 2
    // for the two confirmations, 3 for the refusal at the end.
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("确认要取消关注么？"));
    EXPECT_EQ(alerts->shown()[0].buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("是的")}));
    // The number is the index in the button list checked above: 0 is "取消", 1 is "是的".
    alerts->answer(0);
    settle();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/followUser")), 1);
    person->toolBarBtn02Clicked();
    alerts->answer(1);
    ASSERT_TRUE(waitUntil([&] { return person->followButton()->text() == QStringLiteral("关注TA"); }));
    EXPECT_EQ(lastRequest(QStringLiteral("followUser")).fields.value(QStringLiteral("p.opt")), QStringLiteral("0"));

    // A refused follow leaves "关注TA" and the flag at 0.
    refuse(QStringLiteral("followUser"));
    // With the flag at 0 the tap follows without a confirmation, so the third alert is the refusal
    // itself.
    person->toolBarBtn02Clicked();
    ASSERT_TRUE(waitUntil([&] { return alerts->shown().size() == 3; }));
    EXPECT_EQ(person->followFlag(), 0);
    EXPECT_EQ(person->followButton()->text(), QStringLiteral("关注TA"));
}

// 张三 on a keyboard, alerts on screen: 关注的人 → 王五, tap "已关注". The confirmation holds
// the keys: Space does not press the button beneath again, Escape is "取消", Return "是的",
// and the focus goes back to the button when it closes.
TEST_F(PeopleTest, TheUnfollowConfirmationHoldsTheKeyboardAndNeverStacks)
{
    // Puts real alert widgets in the place of the recorder, because focus and keys need something
    // on screen. From here on, alerts are looked up through openAlerts and not through the
    // recorder.
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    FollowList *list = showList(0);
    // The row is found by name, so the test does not depend on the order of the list. A missing
    // name gives -1, which the next line stops.
    const int row = int(rowTitles(list).indexOf(QStringLiteral("王五")));
    ASSERT_GE(row, 0);
    list->tableView()->tapRow({0, row});
    auto *person = dynamic_cast<Person *>(top());
    ASSERT_NE(person, nullptr);
    QPushButton *follow = person->followButton();
    ASSERT_TRUE(waitUntil([&] { return follow->text() == QStringLiteral("已关注"); }));
    // Keys go to the application's focus widget, and there is none unless a window is active.
    QApplication::setActiveWindow(window.get());
    // Counts matching labels over all open alerts, so a second confirmation on top of the first
    // would give 2.
    const auto confirmations = [&] {
        int n = 0;
        for (QWidget *alert : WidgetAlertPresenter::openAlerts(window.get()))
            for (QLabel *label : alert->findChildren<QLabel *>())
                n += label->text() == QStringLiteral("确认要取消关注么？");
        return n;
    };
    // Sends the key to whatever holds the focus, as a keyboard does. Sending it to a fixed widget
    // would hide a focus left on the button beneath. A failed ASSERT leaves this lambda, not the
    // test.
    const auto key = [](Qt::Key k) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k);
    };

    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_EQ(confirmations(), 1);
    key(Qt::Key_Space);
    key(Qt::Key_Space);
    EXPECT_EQ(confirmations(), 1);
    // A click from code reaches the button even with an alert in front of it, so the screen itself
    // has to refuse the second confirmation.
    follow->click(); // however the button is pressed again, one confirmation
    EXPECT_EQ(confirmations(), 1);

    key(Qt::Key_Escape);
    EXPECT_EQ(confirmations(), 0);
    settle();
    // Escape has to act as "取消" and not just close the alert: no request, and flag, text and focus
    // as before.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/followUser")), 0);
    EXPECT_EQ(person->followFlag(), 1);
    EXPECT_EQ(follow->text(), QStringLiteral("已关注"));
    EXPECT_EQ(QApplication::focusWidget(), follow);

    key(Qt::Key_Space); // the focus is back on "已关注": it asks again
    EXPECT_EQ(confirmations(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(confirmations(), 0);
    ASSERT_TRUE(waitUntil([&] { return follow->text() == QStringLiteral("关注TA"); }));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/followUser")), 1);
    EXPECT_EQ(lastRequest(QStringLiteral("followUser")).fields.value(QStringLiteral("p.id")), QStringLiteral("2001"));
    EXPECT_EQ(lastRequest(QStringLiteral("followUser")).fields.value(QStringLiteral("p.opt")), QStringLiteral("0"));
}

TEST_F(PeopleTest, TheCardButtonExchangesThenOpensTheCard)
{
    // 陈三 asked first, so asking back completes the exchange and the reply holds the card.
    backend.withLock([&] { sampleApplyForCard(backend, 2010, 1024, QStringLiteral("你好")); });
    Person *person = showPerson(2010);
    ASSERT_TRUE(profileLoaded(person));
    // The application waiting from the other side does not change the button; the user still has
    // to ask back.
    ASSERT_EQ(cardButton(person)->text(), QStringLiteral("交 换 名 片"));
    cardButton(person)->click();
    // The flag turns to 1 when the reply brings the card. From then on the same button opens the
    // card and no longer sends a request.
    ASSERT_TRUE(waitUntil([&] { return person->checkDetailFlag() == 1; }));
    EXPECT_EQ(lastRequest(QStringLiteral("addContacts")).fields,
              (QMap<QString, QString>{{QStringLiteral("p.id"), QStringLiteral("2010")},
                                      {QStringLiteral("p.option"), QStringLiteral("1")},
                                      {QStringLiteral("p.str1"), QString()}}));
    EXPECT_EQ(cardButton(person)->text(), QStringLiteral("查看名片详情"));
    // The card from the reply must also be in the local table, where it is found by the person's
    // user id. Exactly one row means it was not stored twice.
    const QList<ContactsDetail> stored = TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), 2010));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().inviteFlag, 1);

    cardButton(person)->click();
    auto *card = dynamic_cast<KIVContactsCardDetailViewController *>(top());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->operationFlag.toInt(), 1);
    EXPECT_EQ(card->contactsDetail().user_id, 2010);

    // A stored relation is found when the profile names none.
    Person *again = showPerson(2010);
    ASSERT_TRUE(profileLoaded(again));
    EXPECT_EQ(again->checkDetailFlag(), 1);
}

TEST_F(PeopleTest, AnApplicationWithoutARelationSaysSoAndKeepsTheExchange)
{
    // Success without data: the application was taken, but there is no card yet, so the button
    // must not switch to "查看名片详情".
    backend.registerAction(QStringLiteral("/app/addContacts"), true, [](SampleBackend &, const BackendRequest &) { return BackendReply::ok(); });
    Person *person = showPerson(2010);
    ASSERT_TRUE(profileLoaded(person));
    cardButton(person)->click();
    ASSERT_TRUE(waitUntil([&] { return !alerts->shown().empty(); }));
    EXPECT_EQ(alerts->shown()[0].message, QStringLiteral("已经成功发送了申请"));
    EXPECT_EQ(alerts->shown()[0].buttons, QStringList{QStringLiteral("好的")});
    EXPECT_EQ(cardButton(person)->text(), QStringLiteral("交 换 名 片"));
    cardButton(person)->click();
    // A second request shows that the button works again after the reply and that the person can
    // be asked once more.
    ASSERT_TRUE(waitForRequests(QStringLiteral("addContacts"), 2));
}

TEST_F(PeopleTest, TheDetailOpensChatPostsAndOrganisation)
{
    Person *person = showPerson(2002);
    ASSERT_TRUE(profileLoaded(person));
    struct Case
    {
        // The tap is a function so that toolbar buttons and table rows fit in one table of cases.
        // The lambdas refer to the local person, which is fine as they run within this test.
        std::function<void()> tap;
        QString screen;
        QVariantMap properties;
    };
    const Case cases[] = {
        {[&] { person->toolBarBtn03Clicked(); },
         QStringLiteral("ChatViewController"),
         {{QStringLiteral("chatter"), QStringLiteral("2002")}, {QStringLiteral("conversationType"), 0},
          {QStringLiteral("operationFlag"), 1}, {QStringLiteral("title"), QStringLiteral("赵六")}}},
        {[&] { person->tableView()->tapRow({1, 0}); },
         QStringLiteral("KIVMyBBSListViewController"),
         {{QStringLiteral("userId"), 2002}, {QStringLiteral("isHideUserBtn"), 1}}},
        {[&] { person->tableView()->tapRow({1, 1}); }, QStringLiteral("orgDetail"), {{QStringLiteral("org_id"), 88}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen.toStdString());
        c.tap();
        ASSERT_NE(topPlaceholder(), nullptr);
        EXPECT_EQ(topPlaceholder()->screenName(), c.screen);
        // Compares the whole property map, so a property too many fails too. The chat gets the id
        // as text, the posts get it as a number.
        EXPECT_EQ(topPlaceholder()->properties(), c.properties);
        // Goes back to the person, so that the next tap starts from the same screen and the next
        // placeholder is a new one.
        nav->popToViewController(person, false);
    }
}

} // namespace
