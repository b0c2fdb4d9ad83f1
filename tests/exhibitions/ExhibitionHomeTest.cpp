// The home tab against the sample back end: the four opening requests, paging, refresh,
// the row tap, and the header that slides away.
#include "ExhibitionHomeTestSupport.h"

#include <QPushButton>

#include <algorithm>

#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/KIVExhTableViewController.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/widgets/ImageView.h"

#include <QLabel>
#include "ui/SegmentView.h"

TEST_F(ExhibitionHomeTest, OpeningSendsBillboardsThenOnePagePerStatus)
{
    openHome();
    const QList<SampleBackend::Seen> all = backend.requests();
    // Found by its path, because the billboard request may arrive before, between or after the
    // three list requests.
    const auto billboardRequest = std::find_if(all.begin(), all.end(), [](const SampleBackend::Seen &seen) {
        return seen.path == QLatin1String("/app/listBillboard");
    });
    ASSERT_NE(billboardRequest, all.end());
    EXPECT_EQ(billboardRequest->fields.value(QStringLiteral("p.id1")), QStringLiteral("1"));

    const QList<SampleBackend::Seen> searches = searchRequests();
    ASSERT_EQ(searches.size(), 3);
    QList<int> statuses;
    for (const auto &seen : searches) {
        const QJsonObject query = queryOf(seen);
        statuses << query.value(QStringLiteral("status")).toInt();
        // SetUp cleared the saved choices, so region and industry both fall back to -1.
        EXPECT_EQ(query.value(QStringLiteral("city_id")).toInt(), -1);
        EXPECT_EQ(query.value(QStringLiteral("type_id")).toInt(), -1);
        EXPECT_EQ(query.value(QStringLiteral("k")).toString(), QString());
        EXPECT_EQ(seen.fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("p.q.size")), QStringLiteral("5"));
    }
    // Sent running, coming, ended; they may arrive in any order.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (QList<int>{2, 3, 4}));

    EXPECT_EQ(home->pageSegment()->titles(), (QStringList{QStringLiteral("展中"), QStringLiteral("展前"), QStringLiteral("展后")}));
    // The lists share one request path and differ only in the status they ask for. Comparing each
    // row with its list's own flag shows that no answer landed in the wrong list.
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()}) {
        ASSERT_EQ(list->dataArray().size(), 5);
        for (const Exhibition4List &row : list->dataArray())
            EXPECT_EQ(row.status, list->operationFlag());
    }
}

TEST_F(ExhibitionHomeTest, LoadingMoreAppendsUntilTheTotalAndRefreshReplaces)
{
    openHome();
    KIVExhTableViewController *ended = home->vc3(); // ten sample exhibitions have ended
    // Kept so that the refresh below can be shown to bring back the first page, not merely any
    // five rows.
    const int firstId = ended->dataArray().first().lId;

    // Page 2 adds five rows to the five already there, which reaches the total of ten.
    ended->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !ended->tableView()->isLoadingMore(); }));
    EXPECT_EQ(searchRequests().last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    EXPECT_EQ(ended->dataArray().size(), 10);
    EXPECT_EQ(ended->pageIndex(), 2);
    // All ten are there: the footer says so and asks for nothing more.
    EXPECT_EQ(ended->tableView()->loadMoreState(), TableView::LoadMoreState::NoMoreData);
    const int before = int(searchRequests().size());
    ended->tableView()->beginLoadingMore();
    // A request sent by mistake would get its chance to go out here, before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(searchRequests().size(), before);

    // Refreshing starts over from page 1: the ten rows become five, and since five is below the
    // total, loading more has to be possible again.
    ended->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !ended->tableView()->isRefreshing(); }));
    EXPECT_EQ(searchRequests().last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("1"));
    EXPECT_EQ(ended->dataArray().size(), 5);
    EXPECT_EQ(ended->dataArray().first().lId, firstId);
    EXPECT_EQ(ended->pageIndex(), 1);
    EXPECT_EQ(ended->tableView()->loadMoreState(), TableView::LoadMoreState::Idle);
}

TEST_F(ExhibitionHomeTest, AFailedPageKeepsTheRowsAndThePage)
{
    openHome();
    KIVExhTableViewController *running = home->vc1();
    const QList<Exhibition4List> rows = running->dataArray();
    // The refusal still carries well-formed data with a total of 0 and no rows. A list that read
    // it in spite of the error would lose its rows or take itself for complete.
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, [](SampleBackend &, const BackendRequest &) {
        BackendReply reply = BackendReply::error(1, QStringLiteral("查询失败"));
        reply.data = QJsonObject{{QStringLiteral("total"), 0}, {QStringLiteral("list"), QJsonArray()}};
        return reply;
    });

    // Both ways of asking for data are refused in turn, loading more first and then refreshing.
    // Neither may touch the rows or the page number.
    running->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !running->tableView()->isLoadingMore(); }));
    running->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !running->tableView()->isRefreshing(); }));
    EXPECT_EQ(running->dataArray().size(), rows.size());
    EXPECT_EQ(running->dataArray().first().lId, rows.first().lId);
    EXPECT_EQ(running->pageIndex(), 1);
    // One alert for each refused request.
    EXPECT_EQ(alerts->messages(), (QStringList{QStringLiteral("查询失败"), QStringLiteral("查询失败")}));

    // The back end is back: the next load-more asks for page 2 again.
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, [](SampleBackend &, const BackendRequest &) {
        // A total of 6 fits the five rows kept from before plus the one row sent here.
        return BackendReply::ok(QJsonObject{{QStringLiteral("total"), 6},
                                            {QStringLiteral("list"), QJsonArray{QJsonObject{{QStringLiteral("id"), 999}, {QStringLiteral("status"), 4}}}}});
    });
    running->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !running->tableView()->isLoadingMore(); }));
    // Had the refused attempt advanced the page, this request would ask for page 3 and five rows
    // would be skipped.
    EXPECT_EQ(searchRequests().last().fields.value(QStringLiteral("p.q.no")), QStringLiteral("2"));
    EXPECT_EQ(running->dataArray().size(), rows.size() + 1);
    EXPECT_EQ(running->dataArray().last().lId, 999);
}

TEST_F(ExhibitionHomeTest, ALostConnectionStopsTheSpinnerAndKeepsTheRows)
{
    openHome();
    KIVExhTableViewController *coming = home->vc2();
    const int rows = int(coming->dataArray().size());
    // With the back end stopped, the next request fails on the connection itself instead of
    // getting an error reply.
    backend.stop();
    coming->tableView()->beginLoadingMore();
    // Ten seconds leave room for a connection failure that takes longer to be noticed than an
    // answer.
    ASSERT_TRUE(waitUntil([&] { return !coming->tableView()->isLoadingMore(); }, 10000));
    EXPECT_EQ(coming->dataArray().size(), rows);
    EXPECT_EQ(coming->pageIndex(), 1);
    EXPECT_TRUE(alerts->messages().contains(QStringLiteral("网络错误,请检查您的网络是否设置正确")));
}

TEST_F(ExhibitionHomeTest, SavedRegionGoesIntoEveryListAfterTheFilterIsSaved)
{
    openHome();
    // A saved choice is a list with the id as text first and the name second; here "2" becomes the
    // city_id of the query.
    UserDefaults::standard().setValue(QStringLiteral("checkedCities"), QVariantList{QStringLiteral("2"), QStringLiteral("北京")});
    const int before = int(searchRequests().size());
    home->filterActionDone();
    // The count rises when a request arrives, before its answer is in the list, so the lists must
    // be idle as well before their rows are read.
    ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == before + 3 && listsIdle(); }));
    // mid(before) leaves out the opening requests, which went out without a region.
    for (const auto &seen : searchRequests().mid(before))
        EXPECT_EQ(queryOf(seen).value(QStringLiteral("city_id")).toInt(), 2);
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
        for (const Exhibition4List &row : list->dataArray())
            EXPECT_EQ(row.city, QStringLiteral("北京"));
}

TEST_F(ExhibitionHomeTest, RowsShowNamePavilionDatesAndPicture)
{
    openHome();
    KIVExhTableViewController *running = home->vc1();
    // A fixed zone of UTC+8 keeps the date texts independent of the machine's own zone; the reload
    // rebuilds the rows with it.
    running->setTimeZone(QTimeZone(8 * 3600));
    running->tableView()->reloadData();
    // Each exhibition is a section of its own with a single row, so section 1, row 0 shows
    // dataArray().at(1).
    auto *cell = dynamic_cast<KIVExhibitionTableViewCell *>(running->tableView()->cellForRow({1, 0}));
    ASSERT_NE(cell, nullptr);
    const Exhibition4List &row = running->dataArray().at(1);
    EXPECT_EQ(cell->titleLabel()->text(), row.name);
    // The expected texts come from the same helpers that the row texts are tested with in
    // ExhibitionRowsTest. What counts here is that the row passes them the right fields.
    EXPECT_EQ(cell->subtitleLabel()->text(), ExhibitionRows::pavilionText(row.pavilion, row.city));
    EXPECT_EQ(cell->subtitleLabel01()->text(), QStringLiteral("时间: %1 - %2")
                                                   .arg(ExhibitionRows::dateText(row.startdate, QTimeZone(8 * 3600)),
                                                        ExhibitionRows::dateText(row.enddate, QTimeZone(8 * 3600))));
    // A list holds one status only, and its rows leave the status label empty.
    EXPECT_EQ(cell->statusLabel()->text(), QString());
    // Base address (ending in "/"), "/", then the relative path: the back end takes the double slash.
    EXPECT_EQ(cell->imageView()->loadingUrl(), backend.baseUrl() + QStringLiteral("/") + row.pic);
    // loadingUrl() only tells which address was set. Waiting for the request shows that the
    // picture is really fetched, counted under its path with a single slash.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/") + row.pic) > 0; }));
}

TEST_F(ExhibitionHomeTest, ARowTapOpensTheHubOfThatExhibition)
{
    openHome();
    KIVExhTableViewController *coming = home->vc2();
    // Copied, so the values stay at hand for the checks and for the altered row below, whatever
    // the list does meanwhile.
    const Exhibition4List second = coming->dataArray().at(1);
    coming->tableView()->tapRow({1, 0});
    PlaceholderViewController *hub = topPlaceholder();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->screenName(), QStringLiteral("KIVSceneViewController"));
    EXPECT_EQ(hub->property(QStringLiteral("exhibitionId")).toInt(), second.lId);
    // The tap must not leave the row selected when the user comes back.
    EXPECT_FALSE(coming->tableView()->indexPathForSelectedRow().has_value());

    nav->popViewController(false);
    Exhibition4List unknown = second;
    // None of the three lists uses status 5. The handler is called directly with such a row and
    // has to ignore it.
    unknown.status = 5;
    home->tableViewSelected(unknown);
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(ExhibitionHomeTest, TheHeaderSlidesAwayOnScrollAndBackOnPull)
{
    openHome();
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    // For the 320 by 568 screen of the fixture this is 144, so the header is 188 high: 144 of
    // carousel and 44 of bar below it.
    const int carousel = int(0.45 * W);
    KIVExhTableViewController *running = home->vc1();

    // A single pixel of scrolling is enough to start the slide.
    running->tableView()->setContentOffset(1);
    advance(250);
    EXPECT_EQ(home->billboardHidFlag(), 0) << "the flag changes when the slide ends";
    advance(300);
    EXPECT_EQ(home->billboardHidFlag(), 1);
    // Moved up by 144, the header keeps only its 44 high bar in view, and the pages start right
    // below that at y = 44 with a height of 410.
    EXPECT_EQ(home->topBGView()->geometry(), QRect(0, -carousel, W, carousel + 44));
    EXPECT_EQ(home->pageView()->geometry(), QRect(0, 44, W, H - 158));

    // Zero changes nothing; only a pull past the top brings the header back.
    home->tableViewScrollViewDidScroll(running, 0);
    advance(600);
    EXPECT_EQ(home->billboardHidFlag(), 1);

    // The scroll-to-top button ends just above the top.
    running->scrollTopBtnClicked();
    // Long enough for the scroll to the top and for the header's slide that follows from it.
    advance(800);
    EXPECT_EQ(home->billboardHidFlag(), 0);
    EXPECT_EQ(home->topBGView()->geometry(), QRect(0, 0, W, carousel + 44));
    // With the header back, the pages start at y = 188 and are 316 high.
    EXPECT_EQ(home->pageView()->geometry(), QRect(0, carousel + 44, W, H - carousel - 108));
}

TEST_F(ExhibitionHomeTest, SearchAndScanButtonsOpenTheirScreens)
{
    openHome();
    // Goes up each time the factory below builds the filter screen; calling onSaved leaves it
    // unchanged.
    int savedCalls = 0;
    std::function<void()> onSaved;
    // Takes over the screen name to get hold of the callback the home passes along. The factory
    // refers to locals of this test, so TearDown removes the registration before another test can
    // reach it.
    ScreenRegistry::add(QStringLiteral("KIVFilterAndSearchExhibitionViewController"),
                        [&](const QVariantMap &properties) -> ViewController * {
                            onSaved = ScreenRegistry::callbackIn(properties, QStringLiteral("onSaved"));
                            ++savedCalls;
                            return new PlaceholderViewController(QStringLiteral("filter"), {});
                        });
    home->searchExhibition();
    ASSERT_EQ(savedCalls, 1);
    ASSERT_TRUE(onSaved);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("filter"));
    const int before = int(searchRequests().size());
    // Called as the filter screen would on saving, while it is still on top. The home has to
    // reload its three lists from underneath, hence three more requests.
    onSaved();
    nav->popViewController(false);
    ASSERT_TRUE(waitUntil([&] { return searchRequests().size() == before + 3 && listsIdle(); }));

    home->qrScanAction();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVAVQRCodeScanViewController"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("dActionOpt")).toInt(), 0);
}
