// "搜  索" on the quick filter: the query it sends, the results page's rows and taps; and
// the unattached paged list with its plain keyword.
#include "QuickFilterTestSupport.h"

#include <QJsonArray>
#include <QPushButton>

#include <thread>

#include "exhibitions/ExhFilterChoice.h"
#include "exhibitions/KIVExhCheckedUtilBsn.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/KIVExhibitionTableViewController.h"
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"
#include "exhibitions/KIVSearchedExhibitionViewController.h"
#include "platform/widgets/ImageView.h"
#include "ui/IMSearchBar.h"

namespace {
// The two times are midnight on 15 and 19 December 2026 in UTC+8, in milliseconds. Name and
// picture path follow from the id, so each row can be told apart.
QJsonObject exhibition(int id, int status, const QString &pavilion, const QString &city)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), QStringLiteral("展会%1").arg(id)},
                       {QStringLiteral("pavilion"), pavilion},
                       {QStringLiteral("city"), city},
                       {QStringLiteral("pic"), QStringLiteral("pic/exh/%1.png").arg(id)},
                       {QStringLiteral("startdate"), qint64(1797264000000)},
                       {QStringLiteral("enddate"), qint64(1797609600000)},
                       {QStringLiteral("status"), status}};
}

// Reaches the results page by way of the quick filter, so what is checked is the query the two
// screens build together.
class ExhibitionSearchTest : public QuickFilterTest
{
protected:
    // Types the keyword on the quick filter and taps "搜  索".
    KIVSearchedExhibitionViewController *search(const QString &keyword)
    {
        auto *filter = open<KIVFilterAndSearchExhibitionViewController>(KIVFilterAndSearchExhibitionViewController::kScreenName);
        // Null travels up to the caller, whose ASSERT_NE then ends the test.
        if (!filter)
            return nullptr;
        // A null keyword means that nothing is typed and the search bar is left as it opened.
        if (!keyword.isNull())
            filter->searchBar()->setText(keyword);
        filter->searchButton()->click();
        KIVSearchedExhibitionViewController *results = nullptr;
        if (!waitForTop(&results))
            return nullptr;
        // In a second search of the same test an earlier request already meets the first
        // condition, and isLoading() alone does the waiting.
        EXPECT_TRUE(waitUntil([&] { return !requests(QStringLiteral("/app/searchExhibition")).isEmpty() && !results->isLoading(); }));
        // Dates are shown in a fixed zone, UTC+8, whatever the machine uses; rows that are already
        // built need the reload to pick it up.
        results->setTimeZone(QTimeZone(8 * 3600));
        results->tableView()->reloadData();
        return results;
    }

    KIVExhibitionTableViewCell *cell(KIVSearchedExhibitionViewController *results, int section)
    {
        // Scrolled into view first, because a table that reuses its rows has a cell only for those
        // on screen. Each exhibition is a section with one row.
        results->tableView()->scrollToRow({section, 0});
        return dynamic_cast<KIVExhibitionTableViewCell *>(results->tableView()->cellForRow({section, 0}));
    }
};

TEST_F(ExhibitionSearchTest, SearchSendsTheFilterAndKeywordAndListsTheMatches)
{
    // The stored choice holds the id, the name and a region code. Only the id, 1, appears in the
    // query below, as city_id.
    ExhFilterChoice::store(ExhFilterChoice::Kind::Regions, {QStringLiteral("1"), QStringLiteral("上海"), QStringLiteral("310000")});
    KIVSearchedExhibitionViewController *results = search(QStringLiteral("汽车"));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->title(), QStringLiteral("展会"));

    const SampleBackend::Seen sent = requests(QStringLiteral("/app/searchExhibition")).first();
    // The whole object is compared, so an additional key would fail the test too. Status 0 does
    // not narrow the search: the matches below are one running and one coming exhibition.
    EXPECT_EQ(queryOf(sent), (QJsonObject{{QStringLiteral("city_id"), 1}, {QStringLiteral("type_id"), -1},
                                          {QStringLiteral("k"), QStringLiteral("汽车")}, {QStringLiteral("status"), 0}}));
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
    // The results page doesn't load in steps; it asks for up to 1000 rows at once, unlike the
    // status lists with their five.
    EXPECT_EQ(sent.fields.value(QStringLiteral("p.q.size")), QStringLiteral("1000"));
    for (const char *empty : {"p.q.sort", "p.q.ts", "p.q.lon", "p.q.lat"}) {
        // The field has to be sent even though it is empty. value() alone would give the same
        // empty text for a missing field.
        EXPECT_TRUE(sent.fields.contains(QLatin1String(empty))) << empty;
        EXPECT_TRUE(sent.fields.value(QLatin1String(empty)).isEmpty()) << empty;
    }

    // The two car fairs in Shanghai: one pavilion names its city, the other does not.
    ASSERT_EQ(results->dataArray().size(), 2);
    EXPECT_EQ(results->dataArray().at(0).lId, 102);
    EXPECT_EQ(results->dataArray().at(1).lId, 111);
    KIVExhibitionTableViewCell *first = cell(results, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->titleLabel()->text(), results->dataArray().at(0).name);
    EXPECT_EQ(first->subtitleLabel()->text(), QStringLiteral("展馆: 国家会展中心 (上海)"));
    EXPECT_EQ(first->subtitleLabel01()->text(), QStringLiteral("2026.12.15 ~ 2026.12.19"));
    EXPECT_EQ(first->statusLabel()->text(), QStringLiteral("展中"));
    // The base address ends in "/", so the full address has a double slash before "pic".
    EXPECT_EQ(first->imageView()->loadingUrl(), backend.baseUrl() + QStringLiteral("/pic/exh/102.png"));
    KIVExhibitionTableViewCell *second = cell(results, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->subtitleLabel()->text(), QStringLiteral("展馆: 上海新国际博览中心 "));
    EXPECT_EQ(second->subtitleLabel01()->text(), QStringLiteral("2027.01.08 ~ 2027.01.11"));
    EXPECT_EQ(second->statusLabel()->text(), QStringLiteral("展前"));

    // Section 1 is the second match, so the hub has to receive 111 and not the row's position.
    results->tableView()->tapRow({1, 0});
    PlaceholderViewController *hub = nullptr;
    ASSERT_TRUE(waitForTop(&hub));
    EXPECT_EQ(hub->screenName(), QStringLiteral("KIVSceneViewController"));
    EXPECT_EQ(hub->property(QStringLiteral("exhibitionId")).toInt(), 111);
}

TEST_F(ExhibitionSearchTest, NothingTypedSearchesEverythingAndOddKeywordsStayText)
{
    KIVSearchedExhibitionViewController *results = search(QString());
    ASSERT_NE(results, nullptr);
    const QJsonObject all = queryOf(requests(QStringLiteral("/app/searchExhibition")).first());
    EXPECT_EQ(all.value(QStringLiteral("city_id")).toInt(), -1);
    EXPECT_EQ(all.value(QStringLiteral("type_id")).toInt(), -1);
    // A missing or null "k" would also read as an empty text, so its type is checked before its
    // value.
    ASSERT_TRUE(all.value(QStringLiteral("k")).isString());
    EXPECT_EQ(all.value(QStringLiteral("k")).toString(), QString());
    // Every exhibition of the back end, in one page.
    EXPECT_EQ(results->dataArray().size(), backend.fixture(QStringLiteral("exhibitions")).toArray().size());

    // Back to the root, because search() opens a new quick filter each time.
    nav->popToRootViewController(false);
    // As text this is \"}, "status": 2, "k": "x. Pasted into a JSON string without escaping, its
    // quotes could end the keyword early and add a status of their own. It has to arrive whole as
    // the keyword, with status still 0.
    const QString odd = QStringLiteral("\\\"}, \"status\": 2, \"k\": \"x");
    ASSERT_NE(search(odd), nullptr);
    // The last request is the one for the odd keyword; the first belongs to the empty search
    // above.
    const QJsonObject sent = queryOf(requests(QStringLiteral("/app/searchExhibition")).last());
    EXPECT_EQ(sent.value(QStringLiteral("k")).toString(), odd);
    EXPECT_EQ(sent.value(QStringLiteral("status")).toInt(), 0);
}

TEST_F(ExhibitionSearchTest, UnknownStatusShowsNoTextAndOpensNothing)
{
    QJsonArray list;
    // A long list whose rows are reused: the unknown status follows a known one.
    for (int id = 1; id <= 150; ++id)
        list.append(exhibition(id, id == 150 ? 7 : 4, QStringLiteral("会展中心"), QStringLiteral("北京")));
    // The list is captured by copy, so the handler keeps its own rows for as long as it stays
    // registered.
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, [list](SampleBackend &, const BackendRequest &) {
        return BackendReply::ok(QJsonObject{{QStringLiteral("total"), list.size()}, {QStringLiteral("list"), list}});
    });
    KIVSearchedExhibitionViewController *results = search(QStringLiteral("会展"));
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->dataArray().size(), 150);
    KIVExhibitionTableViewCell *last = cell(results, 149);
    ASSERT_NE(last, nullptr);
    // A cell that showed another row before still holds that row's status text unless it is
    // cleared, so leaving the label untouched for an unknown status would show here.
    EXPECT_EQ(last->statusLabel()->text(), QString());
    results->tableView()->tapRow({149, 0});
    // Gives a screen opened by mistake the chance to appear before the top of the stack is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->topViewController(), results);
    // The row opens nothing, but its selection still has to be taken back.
    EXPECT_FALSE(results->tableView()->indexPathForSelectedRow().has_value());

    // A refused search lists nothing and says why.
    nav->popToRootViewController(false);
    // Registering the same path again replaces the reply with the long list.
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(105002, QStringLiteral("查询条件有误"));
    });
    // Assigned anew: the earlier results page was popped and its pointer must not be used any
    // more.
    results = search(QStringLiteral("会展"));
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->dataArray().isEmpty());
    EXPECT_TRUE(alerts->messages().contains(QStringLiteral("查询条件有误")));
}

// Opens the paged list by its screen name, as no button or tab leads to it here, and reads back
// the searches it sends.
class UnattachedListTest : public QuickFilterTest
{
protected:
    KIVExhibitionTableViewController *openList()
    {
        auto *list = open<KIVExhibitionTableViewController>(KIVExhibitionTableViewController::kScreenName);
        // The list refreshes by itself as it opens. The tests start from the state after that
        // first page, with five rows and page 1.
        if (list) {
            EXPECT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }));
        }
        return list;
    }

    // Needs at least one search to have been sent; openList() sees to that with the opening
    // refresh.
    SampleBackend::Seen lastSearch() const { return requests(QStringLiteral("/app/searchExhibition")).last(); }
};

TEST_F(UnattachedListTest, PagesByFiveWithAPlainKeywordUntilTheTotal)
{
    KIVExhibitionTableViewController *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->segmentTitle(), QStringLiteral("TableView"));
    EXPECT_EQ(list->streachScrollView(), list->tableView());
    // This list sends its keyword bare, so with none the field is empty, where the status lists
    // and the results page send a JSON object.
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.k")), QString());
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.size")), QStringLiteral("5"));
    ASSERT_EQ(list->dataArray().size(), 5);
    EXPECT_EQ(list->pageIndex(), 1);

    // Rows show the pavilion alone.
    list->setTimeZone(QTimeZone(8 * 3600));
    list->tableView()->reloadData();
    auto *row = dynamic_cast<KIVExhibitionTableViewCell *>(list->tableView()->cellForRow({1, 0}));
    ASSERT_NE(row, nullptr);
    // The raw field, without the label in front or the city in brackets that the other lists add.
    EXPECT_EQ(row->subtitleLabel()->text(), list->dataArray().at(1).pavilion);
    // A tap on a row leads nowhere in this list, so it stays on top itself.
    list->tableView()->tapRow({1, 0});
    EXPECT_EQ(nav->topViewController(), list);

    // The keyword goes out as it is, not as a JSON query.
    const QString keyword = QStringLiteral("国际\"展\\");
    list->setKeyWords(keyword);
    // The keyword set above takes effect with the next request, while the paging goes on: page 2
    // is asked for, not page 1.
    list->loadMoreData();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.k")), keyword);
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));

    // A refresh forgets the keyword and starts again; then every page up to the total.
    list->loadNewData();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }));
    EXPECT_EQ(lastSearch().fields.value(QStringLiteral("p.q.k")), QString());
    EXPECT_EQ(list->keyWords(), QString());
    const qsizetype total = backend.fixture(QStringLiteral("exhibitions")).toArray().size();
    // The limit of 20 ends the loop if the list never reports that it has everything; the size
    // check below then fails instead of the test hanging.
    for (int i = 0; i < 20 && list->tableView()->loadMoreState() != TableView::LoadMoreState::NoMoreData; ++i) {
        list->loadMoreData();
        ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    }
    EXPECT_EQ(list->dataArray().size(), total);
    // The number of pages, rounded up: 10 rows give 14 / 5 = 2 and 11 rows give 15 / 5 = 3.
    EXPECT_EQ(list->pageIndex(), int((total + 4) / 5));
    const int sent = int(requests(QStringLiteral("/app/searchExhibition")).size());
    // Called on the list itself and not through the table's footer; at the end of the data this
    // way must send nothing either.
    list->loadMoreData();
    QCoreApplication::processEvents();
    EXPECT_EQ(requests(QStringLiteral("/app/searchExhibition")).size(), sent);
}

TEST_F(UnattachedListTest, AFailedPageKeepsRowsAndPage)
{
    KIVExhibitionTableViewController *list = openList();
    ASSERT_NE(list, nullptr);
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(105002, QStringLiteral("查询条件有误"));
    });
    // The request reaches the back end and is refused there; the second half of the test has no
    // back end to answer at all.
    list->loadMoreData();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    EXPECT_EQ(list->dataArray().size(), 5);
    EXPECT_EQ(list->pageIndex(), 1);
    EXPECT_TRUE(alerts->messages().contains(QStringLiteral("查询条件有误")));

    // A lost connection takes another path than an error reply, yet has to leave the same five
    // rows and page 1. The wait is longer because the failure may take time to show.
    backend.stop();
    list->loadMoreData();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }, 10000));
    EXPECT_EQ(list->dataArray().size(), 5);
    EXPECT_EQ(list->pageIndex(), 1);
}

TEST(ExhCheckedHolderTest, OneSharedHolderKeepsItsOwnCopies)
{
    KIVExhCheckedUtilBsn *seen[2] = {};
    // Two threads may ask for the holder at the same moment, possibly for its first use, and both
    // must get the same object.
    std::thread other([&] { seen[1] = &KIVExhCheckedUtilBsn::sharedExhCheckedUtilBsn(); });
    seen[0] = &KIVExhCheckedUtilBsn::sharedExhCheckedUtilBsn();
    // Joined before seen[1] is read, since the other thread writes it.
    other.join();
    EXPECT_EQ(seen[0], seen[1]);

    QStringList cities{QStringLiteral("1"), QStringLiteral("上海")};
    seen[0]->setCheckedCities(cities);
    // Changing the caller's list after it was handed over must not reach the holder, which still
    // has to say 上海.
    cities[1] = QStringLiteral("北京");
    EXPECT_EQ(seen[0]->checkedCities().at(1), QStringLiteral("上海"));
    seen[0]->setCheckedTypes({QStringLiteral("2"), QStringLiteral("汽车")});
    // Set through one pointer and read through the other, so the two share content as well as
    // address.
    EXPECT_EQ(seen[1]->checkedTypes().at(1), QStringLiteral("汽车"));
}
} // namespace
