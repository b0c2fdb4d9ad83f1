/*
 * Drives the forum's list and search screens through their tables and search bars, and checks both
 * what the user sees and what the back end received. A typical test shows a screen through the
 * fixture, waits for the sample back end's reply, taps a row or starts a page, then compares the
 * recorded request fields with the screen's rows. Requests are counted per action from the start
 * of a test, so expected counts and indexes include the first load. Waits come before the checks
 * that depend on a reply, because replies arrive through the Qt event loop.
 */
#include <QLabel>
#include <QLineEdit>

#include "core/store/TableStore.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "samplebackend/actions/ActionModules.h"
#include "forum/ForumTypeList.h"
#include "forum/KIVBBSDetailViewController.h"
#include "forum/KIVBBSRootViewController.h"
#include "forum/KIVForumTableViewCell.h"
#include "forum/KIVForumTypeRootListViewController.h"
#include "forum/KIVSearchWithTypesViewController.h"
#include "platform/widgets/ImageView.h"
#include "tests/forum/ForumTestSupport.h"
#include "ui/IMSearchBar.h"
#include "ui/SmallViews.h"

namespace {
// Returns the texts a user could read in the cell. Visibility is judged relative to the cell, so a
// cell that is itself not on screen still gives its texts, while labels hidden inside it are left
// out. Callers with several labels test for membership rather than position, since the order is
// that of the child widgets.
QStringList cellTexts(TableViewCell *cell)
{
    QStringList out;
    for (QLabel *label : cell->findChildren<QLabel *>())
        if (label->isVisibleTo(cell) && !label->text().isEmpty())
            out << label->text();
    return out;
}
} // namespace

// The home list is made of one followed row with id 1 plus five types from the back end, one
// section for each entry. The followed row is shown but is not written to the table, which is why
// six rows on screen leave five in the store.
TEST_F(ForumTest, HomeListsTheFollowedRowThenTheTypesAndStoresThem)
{
    auto *home = show<KIVForumTypeRootListViewController>(QStringLiteral("KIVForumTypeRootListViewController"));
    ASSERT_TRUE(waitUntil([&] { return home->dataArray().size() == 6; }));
    // Leaves time for a second request to show up, so that the count of exactly one means
    // something.
    settle();
    EXPECT_EQ(count(QStringLiteral("listForumType")), 1);
    EXPECT_TRUE(seen(QStringLiteral("listForumType")).first().fields.isEmpty());
    EXPECT_EQ(home->title(), QStringLiteral("会展论坛"));

    QList<int> ids;
    for (const ForumTypeDigest &type : home->dataArray())
        ids << type.lId;
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(cellTexts(home->tableView()->cellForRow({0, 0})), QStringList{QStringLiteral("我关注的")});
    // Type 2 holds posts 1, 6, 11 ... 36 of the sample forum.
    const QStringList typeRow = cellTexts(home->tableView()->cellForRow({1, 0}));
    ASSERT_EQ(typeRow.size(), 2);
    EXPECT_TRUE(typeRow.contains(QStringLiteral("展会资讯")));
    // Posts 1 to 36 in steps of five make (36 - 1) / 5 + 1 = 8 topics. The reply total is matched
    // as any number, so the sample replies can change without breaking this check.
    EXPECT_TRUE(typeRow.filter(QRegularExpression(QStringLiteral("^主题: 8   回复: \\d+$"))).size() == 1) << typeRow.join('|').toStdString();

    const QList<ForumTypeDigest> stored = TableStore::shared().search<ForumTypeDigest>();
    EXPECT_EQ(stored.size(), 5);
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const ForumTypeDigest &t) { return t.lId == 1; }));
}

// Storing a list merges it into the table by id. Id 3 exists and takes the new name, id 5 is
// inserted, id 9 stays although the new list lacks it, and id 1 is dropped even when the back end
// sends it, because that id belongs to the followed row.
TEST(ForumTypeListStore, UpdatesAndInsertsButNeverStoresTheFollowedIdOrDeletes)
{
    // A store in its own directory keeps these rows away from the shared one that the screens use.
    QTemporaryDir dir;
    TableStore store(dir.path());
    ForumTypeDigest old;
    old.lId = 3;
    old.name = QStringLiteral("旧名字");
    ForumTypeDigest gone;
    gone.lId = 9;
    gone.name = QStringLiteral("已下线");
    ASSERT_TRUE(store.insert(old));
    ASSERT_TRUE(store.insert(gone));

    ForumTypeDigest renamed = old;
    renamed.name = QStringLiteral("新名字");
    renamed.topic = 4;
    ForumTypeDigest sentAsOne;
    sentAsOne.lId = 1;
    sentAsOne.name = QStringLiteral("一号");
    ForumTypeDigest fresh;
    fresh.lId = 5;
    ASSERT_TRUE(ForumTypeList::store(store, {sentAsOne, renamed, fresh}));

    // The map sorts by id, so the comparison doesn't depend on the order in which the store
    // returns its rows.
    QMap<int, QString> rows;
    for (const ForumTypeDigest &t : store.search<ForumTypeDigest>())
        rows.insert(t.lId, t.name);
    EXPECT_EQ(rows.keys(), (QList<int>{3, 5, 9}));
    EXPECT_EQ(rows.value(3), QStringLiteral("新名字"));
    // With no list to show there is still one row.
    EXPECT_EQ(ForumTypeList::rows(std::nullopt).size(), 1);
}

// Section 2 holds type 3 and must ask searchForum with that id and flag 0. Section 0 is the
// followed row, which asks searchFollowForum with id 1 and flag 1. The title of the opened list
// comes from the tapped row.
TEST_F(ForumTest, TypeRowsOpenTheirListAndTheFollowedRowTheFollowedList)
{
    logIn();
    auto *home = show<KIVForumTypeRootListViewController>(QStringLiteral("KIVForumTypeRootListViewController"));
    ASSERT_TRUE(waitUntil([&] { return home->dataArray().size() == 6; }));

    struct Case
    {
        int section;
        QString action;
        QString id;
        int flag;
    } cases[] = {{2, QStringLiteral("searchForum"), QStringLiteral("3"), 0},
                 {0, QStringLiteral("searchFollowForum"), QStringLiteral("1"), 1}};
    for (const Case &c : cases) {
        home->tableView()->tapRow({c.section, 0});
        auto *list = dynamic_cast<KIVBBSRootViewController *>(nav->topViewController());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->operationFlag(), c.flag);
        EXPECT_EQ(list->title(), home->dataArray().at(c.section).name);
        ASSERT_TRUE(waitCount(c.action, 1));
        // The empty values are real checks: expectFields reads an absent field as <missing>, so
        // these fields must be sent even when they have nothing in them.
        expectFields(seen(c.action).first().fields,
                     {{QStringLiteral("p.opt"), QStringLiteral("1")}, {QStringLiteral("p.id"), c.id},
                      {QStringLiteral("p.q.no"), QStringLiteral("1")}, {QStringLiteral("p.q.size"), QStringLiteral("5")},
                      {QStringLiteral("p.q.k"), QString()}, {QStringLiteral("p.q.sort"), QString()},
                      {QStringLiteral("p.q.ts"), QString()}, {QStringLiteral("p.q.lon"), QString()},
                      {QStringLiteral("p.q.lat"), QString()}});
        // The reply has to be in before the list is popped, so the next case starts with no
        // request of this one still on its way.
        ASSERT_TRUE(waitUntil([&] { return !list->dataArray().isEmpty(); }));
        nav->popViewController(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(ForumTest, PostListPagesUntilTheTotalAndKeepsRowsOnAFailedPage)
{
    // Type 2 has eight posts: pages of five, then three.
    auto *list = show<KIVBBSRootViewController>(QStringLiteral("KIVBBSRootViewController"),
                                                {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("filterId"), 2}});
    // Five rows alone are not enough to go on: the refresh must also have ended before the test
    // starts loading more.
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 5 && !list->tableView()->isRefreshing(); }));

    // The next page fails once: rows and page stay, the footer stops.
    backend.registerAction(QStringLiteral("/app/searchForum"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(109999, QStringLiteral("服务忙"));
    });
    list->tableView()->beginLoadingMore();
    // The first load was request one, so the failing page is request two.
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 2));
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    EXPECT_EQ(list->dataArray().size(), 5);
    // The page index moves on only with a page that arrived. Staying at 1 is what makes the retry
    // below ask for page 2 again instead of skipping to page 3.
    EXPECT_EQ(list->loader()->pageIndex(), 1);
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("服务忙")});

    // Registers the sample forum's actions again, which replaces the failing answer set above.
    registerForumActions(backend);
    list->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 8; }));
    // Index 2 is the third request: the first load, the failed page, then this retry.
    EXPECT_EQ(seen(QStringLiteral("searchForum")).at(2).fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    // 5 + 3 rows reach the total of eight, so the footer reports the end and a further pull on it
    // must send nothing.
    EXPECT_EQ(list->tableView()->loadMoreState(), TableView::LoadMoreState::NoMoreData);
    list->tableView()->beginLoadingMore();
    settle();
    EXPECT_EQ(count(QStringLiteral("searchForum")), 3) << "nothing is asked past the total";

    // A pull starts again at page 1 and replaces the rows.
    list->tableView()->beginRefreshing();
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 4));
    // The count falling from 8 to 5 shows that page 1 replaced the rows; appended rows would have
    // given 13.
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 5; }));
    EXPECT_EQ(seen(QStringLiteral("searchForum")).at(3).fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
}

// Fills one cell twice, first with a picture and then without. The picture flag decides the
// layout: texts start at x 94 beside a picture and at x 12 without one.
TEST_F(ForumTest, PostRowsShowPictureDateAuthorAndReplies)
{
    Forum4List post;
    post.title = QStringLiteral("<b>标题</b>");
    post.creator = QStringLiteral("王五");
    post.org = QStringLiteral("蓝海");
    post.reply = 0;
    post.pic = QStringLiteral("pic/forum/1_1.png");
    const QTimeZone china(8 * 3600);
    // One millisecond before midnight on 2 December in the +8 zone, so the row must still show 1
    // December.
    post.createtime = QDateTime(QDate(2026, 12, 2), QTime(0, 0), china).toMSecsSinceEpoch() - 1;
    KIVForumTableViewCell cell;
    cell.fillWithForum(post, china);
    EXPECT_EQ(cell.flag(), 1);
    EXPECT_EQ(cell.titleLabel()->x(), 94);
    EXPECT_EQ(cell.subtitleLabel()->x(), 94);
    // Titles come from users, so markup in them has to appear as typed and not be rendered.
    EXPECT_EQ(cell.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("<b>标题</b>"));
    EXPECT_EQ(cell.subtitleLabel()->text(), QStringLiteral("王五 蓝海"));
    EXPECT_EQ(cell.imageAndTitleView01()->titleLabel()->text(), QStringLiteral("2026.12.01"));
    EXPECT_EQ(cell.imageAndTitleView()->titleLabel()->text(), QStringLiteral("0"));
    // The relative path is joined straight onto the base address, which therefore has to end in a
    // slash.
    EXPECT_EQ(cell.imageView()->loadingUrl(), backend.baseUrl() + QStringLiteral("pic/forum/1_1.png"));

    // Reused for a post without a picture: nothing of the first one stays.
    Forum4List plain;
    plain.title = QStringLiteral("无图");
    cell.fillWithForum(plain, china);
    EXPECT_EQ(cell.flag(), 0);
    EXPECT_EQ(cell.titleLabel()->x(), 12);
    // Asked relative to the cell because the cell is never shown; plain isVisible() would be false
    // in either case.
    EXPECT_FALSE(cell.imageView()->isVisibleTo(&cell));
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("无图"));
    // An empty author and an empty organisation are still joined by their blank, which is what
    // remains here.
    EXPECT_EQ(cell.subtitleLabel()->text(), QStringLiteral(" "));
}

// The name bbsRoot leads to the same list class as its full name. A filter id of 0 is sent as "0"
// and not left out, and with no title among the properties the title stays empty.
TEST_F(ForumTest, ServicePageOpensTheListThroughItsHookName)
{
    auto *list = show<KIVBBSRootViewController>(QStringLiteral("bbsRoot"),
                                                {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("filterId"), 0}});
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 1));
    EXPECT_EQ(seen(QStringLiteral("searchForum")).first().fields.value(QStringLiteral("p.id")), QStringLiteral("0"));
    EXPECT_EQ(list->title(), QString());
}

// Typing offers two suggestions, one per section: the first searches topics with option 3, the
// second searches users with option 4. Results then replace the suggestions in the same table, one
// post per section.
TEST_F(ForumTest, SearchOffersTopicAndUserAndOpensTheChosenPost)
{
    auto *search = show<KIVSearchWithTypesViewController>(QStringLiteral("KIVSearchWithTypesViewController"));
    search->searchBar()->textField()->setText(QStringLiteral("展"));
    EXPECT_EQ(search->suggestions(), (QStringList{QStringLiteral("搜主题: 展"), QStringLiteral("搜用户: 展")}));
    EXPECT_EQ(search->tableView()->numberOfSections(), 2);

    search->tableView()->tapRow({1, 0});
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 1));
    expectFields(seen(QStringLiteral("searchForum")).last().fields,
                 {{QStringLiteral("p.opt"), QStringLiteral("4")}, {QStringLiteral("p.q.k"), QStringLiteral("展")},
                  {QStringLiteral("p.q.no"), QStringLiteral("1")}, {QStringLiteral("p.q.size"), QStringLiteral("5")}});
    // Lets the user search finish first, so its reply cannot be mistaken for that of the topic
    // search that follows.
    ASSERT_TRUE(waitForReplies());

    // The search key always searches the topic.
    search->searchBar()->onSearchButtonClicked();
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 2));
    EXPECT_EQ(seen(QStringLiteral("searchForum")).last().fields.value(QStringLiteral("p.opt")), QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return search->showsResults() && search->results().size() == 5; }));

    // Read before the tap, so the id is compared with what the row held when it was chosen.
    const int third = search->results().at(2).lId;
    search->tableView()->tapRow({2, 0});
    auto *detail = dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->forumId(), third);
}

// Suggestions and results share one table, so a reply that arrives after the text has changed must
// be ignored. Otherwise a tap on a suggestion would be taken as a tap on a post.
TEST_F(ForumTest, ALateSearchReplyNeverTurnsSuggestionsIntoPosts)
{
    auto *search = show<KIVSearchWithTypesViewController>(QStringLiteral("KIVSearchWithTypesViewController"));
    search->searchBar()->textField()->setText(QStringLiteral("展"));
    // No events run between this tap and the next text change, so the reply cannot be handled
    // before the new text is in.
    search->tableView()->tapRow({0, 0});
    // Typing on before the reply arrives.
    search->searchBar()->textField()->setText(QStringLiteral("展会"));
    ASSERT_TRUE(waitCount(QStringLiteral("searchForum"), 1));
    ASSERT_TRUE(waitForReplies()); // the reply came after the text changed
    EXPECT_FALSE(search->showsResults());
    EXPECT_EQ(search->tableView()->numberOfSections(), 2);
    search->tableView()->tapRow({0, 0});
    EXPECT_EQ(dynamic_cast<KIVBBSDetailViewController *>(nav->topViewController()), nullptr)
        << "a suggestion is never taken for a post";
}

// The list can also search organisations, although its search bar is not on screen. The test
// therefore picks the menu entry and starts the search by calling the screen directly.
TEST_F(ForumTest, HiddenOrganisationSearchListsOrganisationRows)
{
    auto *list = show<KIVBBSRootViewController>(QStringLiteral("KIVBBSRootViewController"),
                                                {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("filterId"), 2}});
    ASSERT_TRUE(waitUntil([&] { return list->dataArray().size() == 5 && !list->tableView()->isRefreshing(); }));
    EXPECT_FALSE(list->searchBar()->isVisible()) << "the search bar is built but placed nowhere";

    list->pushMenuItem(QStringLiteral("公司"));
    // Switching the menu may start a refresh; the search begins only when the table is at rest.
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }));
    list->searchBar()->textField()->setText(QStringLiteral("展"));
    list->searchButtonClicked();
    ASSERT_TRUE(waitCount(QStringLiteral("searchOrg"), 1));
    EXPECT_EQ(seen(QStringLiteral("searchOrg")).first().fields.value(QStringLiteral("p.q.k")), QStringLiteral("展"));
    ASSERT_TRUE(waitUntil([&] { return !list->orgArray().isEmpty(); }));
    TableViewCell *row = list->tableView()->cellForRow({0, 0});
    // Organisation results use the cell class of the exhibition lists, not the forum's post cell.
    ASSERT_NE(dynamic_cast<KIVExhibitionTableViewCell01 *>(row), nullptr);
    EXPECT_TRUE(cellTexts(row).contains(list->orgArray().first().name));
    list->tableView()->tapRow({0, 0});
    EXPECT_EQ(nav->topViewController(), list) << "an organisation row only deselects";
}
