/*
 * Opens the finding screens against the sample backend and follows each from its first request to
 * the screen a tap leads to. The grid leads to a relation list, while the finding page takes a
 * kind number that decides its path, form, title and target. Requests are compared field by field
 * and the target screens mostly stay placeholders, which keep the properties handed to them. Later
 * tests cover paging, a refused reply, a lost connection and an unknown kind. The last two need no
 * screen: they check the billboard targets and the shared holder of the chosen exhibition.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/FindingExhibitionKinds.h"
#include "exhibitions/KIVChosenExhibition.h"
#include "exhibitions/KIVExhibitionRelationListViewController.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/KIVFindingExhibitionViewController.h"
#include "exhibitions/KIVFindingViewController.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "ui/SmallViews.h"
#include "support/ScreenTestFixture.h"

namespace {
using Fields = QMap<QString, QString>;

// Adds the exhibition screens to the common screen fixture, along with a way to open a finding
// page that has finished loading.
class FindingPagesTest : public ScreenTestFixture
{
protected:
    // Screens are opened by name, so they are registered before any test asks for one.
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        ExhibitionScreens::registerScreens();
    }

    // Opens the page and waits until both the header has stopped and the rows are in, so callers
    // can read the table at once. It uses EXPECT because ASSERT is not allowed in a function that
    // returns a value. The page can therefore come back null, and callers check it.
    KIVFindingExhibitionViewController *openFinding(int kind, int exhibitionId = 0)
    {
        auto *page = open<KIVFindingExhibitionViewController>(
            QStringLiteral("KIVFindingExhibitionViewController"),
            {{QStringLiteral("operationFlag"), kind}, {QStringLiteral("exhibitionId"), exhibitionId}});
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(waitUntil([&] { return !page->tableView()->isRefreshing() && !page->isLoadingRows(); }));
        }
        return page;
    }

    static QJsonObject billboard(int id, int pageId, const QJsonObject &o)
    {
        return QJsonObject{{"id", id}, {"page_id", pageId}, {"pic", QStringLiteral("pic/bb/%1.png").arg(id)}, {"o", o}};
    }
};
} // namespace

// Checks the layout of the four tiles, then goes through tags 100 and 103 as far as the list, and
// for products on to a record.
TEST_F(FindingPagesTest, FindGridOpensTheRelationListOfEachTile)
{
    auto *grid = open<KIVFindingViewController>(QStringLiteral("KIVFindingViewController"), {});
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->title(), QString());
    ASSERT_EQ(grid->gridBtns().size(), 4);
    const QStringList titles{"找展馆", "找展会", "找展商", "找展品"};
    // The expected geometry follows from this width. For the last tile, i = 3, x is 320 / 2 = 160
    // and y is int(182.4) + 160 = 342, with both sides 160. The upper 182 pixels are left free
    // above the tiles.
    const int w = 320;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        KIVGridBtn *tile = grid->gridBtns().at(i);
        EXPECT_EQ(tile->titleLabel()->text(), titles.at(i));
        EXPECT_EQ(tile->geometry(), QRect((i % 2) * w / 2, int(w * 0.57) + (i / 2) * w / 2, w / 2, w / 2));
        EXPECT_FALSE(tile->opImageView()->image().isNull());
    }

    // Tags run from 100 to 103, so these two lie just outside the range at either end.
    grid->gridBtnClicked(99);
    grid->gridBtnClicked(104);
    EXPECT_EQ(nav->topViewController(), grid) << "only the four tags open a list";

    grid->gridBtnClicked(100);
    auto *list = dynamic_cast<KIVExhibitionRelationListViewController *>(nav->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("展馆"));
    ASSERT_TRUE(waitUntil([&] { return !list->isLoadingRows() && !list->dataArray().isEmpty(); }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchPavilion")).first(),
              (Fields{{"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}, {"p.q.sort", ""}, {"p.q.ts", ""}, {"p.q.lon", ""}, {"p.q.lat", ""}}));
    // Back to the grid, so the next tile is again pressed from the top of the stack.
    nav->popViewController(false);

    // "找展品": a product row opens that product.
    grid->gridBtnClicked(103);
    list = dynamic_cast<KIVExhibitionRelationListViewController *>(nav->topViewController());
    ASSERT_NE(list, nullptr);
    // The second row is tapped below, so one loaded row would not be enough.
    ASSERT_TRUE(waitUntil([&] { return !list->isLoadingRows() && list->dataArray().size() > 1; }));
    list->tableView()->tapRow({0, 1});
    ASSERT_NE(topPlaceholder(), nullptr);
    // The second product has id 7002; the first would be 7001, so a wrong row index shows here.
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("productId")), 7002);
}

// Time is driven by the test, so the three seconds are exact and take no real waiting.
TEST_F(FindingPagesTest, FindGridCarouselMovesEveryThreeSecondsAndIgnoresTaps)
{
    auto *grid = open<KIVFindingViewController>(QStringLiteral("KIVFindingViewController"), {});
    ASSERT_NE(grid, nullptr);
    PictureCarousel *carousel = grid->scrollView();
    // Four pictures need six views: view 0 repeats the fourth picture, views 1 to 4 hold the
    // pictures in order, and view 5 repeats the first. A swipe past either end thus has something
    // to show.
    ASSERT_EQ(carousel->pictureCount(), 4);
    const QList<ImageView *> views = carousel->imageViews();
    ASSERT_EQ(views.size(), 6);
    // The copies at the ends show the fourth and the first built-in picture.
    EXPECT_EQ(views.first()->image(), views.at(4)->image());
    EXPECT_EQ(views.last()->image(), views.at(1)->image());
    // Without this the two comparisons above would also pass if all the views showed the same
    // picture.
    EXPECT_NE(views.at(1)->image(), views.at(2)->image());
    EXPECT_FALSE(views.at(1)->image().isNull());

    // At 2999 ms the first picture still stands; one more millisecond brings the second.
    advance(2999);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 0);
    advance(1);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 1);
    grid->bgScrollView()->verticalScrollBar()->setValue(80);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 1) << "scrolling the page leaves the carousel";
    // From page 1, view 2, two steps back lead to view 0, the copy of the fourth picture, so the
    // page becomes 3. Only 3300 ms have passed by the check, well before a second automatic move
    // at 6000.
    carousel->swipe(-2);
    advance(300);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 3) << "before the first picture comes the fourth";

    carousel->tapPicture(1);
    EXPECT_EQ(nav->topViewController(), grid);

    EXPECT_EQ(grid->activeScreenTimerCount(), 1);
    // A QPointer turns null when its object is destroyed, which makes the end of the page visible
    // without touching freed memory.
    QPointer<KIVFindingViewController> gone(grid);
    nav->popViewController(false);
    // Objects given to deleteLater wait for a deferred-delete event, which plain event processing
    // inside a test does not deliver. Sending it here makes the deletion happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "the page and its timer end when it leaves";
}

// One table row per kind, checked the same way: title, single first request, number of sections,
// subtitle of the first row and the screen its tap opens.
TEST_F(FindingPagesTest, EachKindAsksForItsFirstPageAndOpensItsRecords)
{
    // A null `subtitle` skips the cell check for that kind. `target` holds the complete set of
    // properties for the opened screen, so an extra or missing one fails the case.
    struct Case
    {
        int kind;
        int exhibitionId;
        const char *title;
        const char *path;
        Fields form;
        const char *subtitle;
        const char *screen;
        QVariantMap target;
    };
    // Pavilions and exhibitions share this form with sort, stamp and position. The other kinds
    // send the keyword and paging alone, and booths add the exhibition id as "p.id".
    const Fields search{{"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}, {"p.q.sort", ""}, {"p.q.ts", ""}, {"p.q.lon", ""}, {"p.q.lat", ""}};
    const Case cases[] = {
        {0, 0, "展馆", "/app/searchPavilion", search, "上海浦东新区龙阳路2345号", "KIVPavilionDetailViewController", {{"pavilionId", 1}}},
        {1, 0, "", "/app/searchExhibition", search, "上海新国际博览中心", "KIVSceneViewController", {{"exhibitionId", 101}}},
        {2, 0, "展商", "/app/searchExhibitor", {{"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}}, nullptr,
         "KIVExhibitorDetailViewController", {{"ee_id", 5001}, {"enterprise_id", 0}, {"from_user_id", 0}, {"operationFlag", 0}}},
        {3, 0, "展品", "/app/searchProduct", {{"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}}, nullptr,
         "KIVProductDetailViewController", {{"from_user_id", 0}, {"productId", 7001}, {"operationFlag", 1}}},
        {4, 101, "参展商及展位", "/app/searchBooth", {{"p.id", "101"}, {"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}}, "B01",
         "KIVExhibitorDetailViewController", {{"ee_id", 5001}, {"enterprise_id", 0}, {"from_user_id", 0}}},
    };
    // The pavilion page stays a placeholder here, which keeps its properties.
    ScreenRegistry::remove(QStringLiteral("KIVPavilionDetailViewController"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Clears what earlier cases sent, so the comparison below can demand exactly one request.
        backend.clearRequests();
        KIVFindingExhibitionViewController *page = openFinding(c.kind, c.exhibitionId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(sentTo(QLatin1String(c.path)), QList<Fields>{c.form});
        // Each record has a section of its own, so a first page of five records gives five
        // sections and row {0, 0} is the first record.
        ASSERT_EQ(page->tableView()->numberOfSections(), 5);
        if (c.subtitle) {
            auto *cell = dynamic_cast<ExhibitionCellBase *>(page->tableView()->cellForRow({0, 0}));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->subtitleLabel()->text(), QString::fromUtf8(c.subtitle));
        }
        page->tableView()->tapRow({0, 0});
        ASSERT_NE(topPlaceholder(), nullptr);
        EXPECT_EQ(topPlaceholder()->screenName(), QLatin1String(c.screen));
        EXPECT_EQ(topPlaceholder()->properties(), c.target);
        // The first pop leaves the opened record, the second the finding page, so every case
        // starts from the same stack.
        nav->popViewController(false);
        nav->popViewController(false);
        QCoreApplication::processEvents();
    }
}

// Covers the extras of kind 1: the billboard carousel as table header, the status label, and what
// a keyword search and a refresh do to the request.
TEST_F(FindingPagesTest, ExhibitionsComeUnderTheBillboardsOfPlaceOne)
{
    KIVFindingExhibitionViewController *page = openFinding(1);
    ASSERT_NE(page, nullptr);
    // Billboards come by a request of their own, which openFinding does not wait for.
    ASSERT_TRUE(waitUntil([&] { return page->scrollView()->pictureCount() > 0; }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/listBillboard")), (QList<Fields>{{{"p.id1", "1"}}}));
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->scrollView());
    auto *cell = dynamic_cast<KIVExhibitionTableViewCell *>(page->tableView()->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->statusLabel()->text(), QStringLiteral("展中"));
    // The length alone is compared, 10 + 3 + 10 characters, since the actual dates may differ from
    // this sample.
    EXPECT_EQ(cell->subtitleLabel01()->text().size(), QStringLiteral("2026.12.14 ~ 2026.12.18").size());

    // A refresh after a search drops the keyword.
    page->searchExhibitions(QStringLiteral("茶业"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingRows(); }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchExhibition")).last().value("p.q.k"), QStringLiteral("茶业"));
    // One exhibition matches the keyword, so its single section replaces the five.
    EXPECT_EQ(page->tableView()->numberOfSections(), 1);
    page->loadNewData();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingRows(); }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchExhibition")).last().value("p.q.k"), QString());
    // With the keyword gone the full first page is back.
    EXPECT_EQ(page->tableView()->numberOfSections(), 5);
}

// The first page comes from the backend's built-in answer; the handler below then takes over the
// path for the rest of the test.
TEST_F(FindingPagesTest, PagesMoveOnlyOnSuccessAndStopAtTheTotal)
{
    KIVFindingExhibitionViewController *page = openFinding(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dataArray().size(), 5);
    // Captured by reference, so flipping it changes the next reply without registering the handler
    // again.
    bool refuse = true;
    backend.registerAction(QStringLiteral("/app/searchPavilion"), false, [&refuse](SampleBackend &b, const BackendRequest &r) {
        if (refuse)
            return BackendReply::error(3, QStringLiteral("服务器繁忙"));
        QJsonArray list;
        // Serves ten pavilions in pages of five. For page 2, i runs from 5 to 9; page 3 would
        // start at 10 and stay empty.
        const qint64 page = r.intField(QStringLiteral("p.q.no"));
        for (qint64 i = (page - 1) * 5; i < 10 && i < page * 5; ++i)
            list.append(b.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("pavilions")).toArray().at(i));
        return BackendReply::ok(QJsonObject{{"total", 10}, {"list", list}});
    });
    page->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !page->tableView()->isLoadingMore(); }));
    // The refused page does not move the index. If it did, the next try would ask for page 3 and
    // leave out records 6 to 10.
    EXPECT_EQ(page->pageIndex(), 1);
    EXPECT_EQ(page->dataArray().size(), 5);
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("服务器繁忙")});

    refuse = false;
    page->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !page->tableView()->isLoadingMore(); }));
    // The retry asks for page 2 again and appends its five rows to the five already there.
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchPavilion")).last().value("p.q.no"), QStringLiteral("2"));
    EXPECT_EQ(page->dataArray().size(), 10);
    const int asked = backend.requestCount(QStringLiteral("/app/searchPavilion"));
    page->tableView()->beginLoadingMore();
    // Gives a request the chance to go out before the count is compared; ten rows against a total
    // of ten should cause none.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/searchPavilion")), asked) << "the list holds the total";

    // With the backend stopped the refresh cannot be answered. The longer limit leaves time for
    // the connection to fail, and the ten rows must outlive the failure.
    backend.stop();
    page->tableView()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !page->tableView()->isRefreshing(); }, 15000)) << "a lost connection ends the header";
    EXPECT_EQ(page->dataArray().size(), 10);
}

// Kind 7 is outside the known 0 to 4. The page still opens, but stays without title, sections or
// requests, the billboard request included.
TEST_F(FindingPagesTest, UnknownKindAsksNothing)
{
    KIVFindingExhibitionViewController *page = openFinding(7);
    ASSERT_NE(page, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->title(), QString());
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
    EXPECT_TRUE(backend.requests().isEmpty());
}

// Asks for the target directly, so each pairing of page id and status is tested without a page or
// a carousel.
TEST(FindingExhibitionKindsTest, BillboardsOpenByTheirExhibitionStatus)
{
    // With page id 1, status 3 leads to the detail screen and 2 or 4 to the scene. Numbers sent as
    // text count too: "4" and "101" act like 4 and 101. Status 5 or a missing status opens
    // nothing, and neither does page id 3, although its status 4 would do under page id 1.
    const struct
    {
        int pageId;
        QJsonObject o;
        const char *screen; // nullptr: nothing opens
        int exhibitionId;
    } cases[] = {
        {1, {{"status", 3}, {"exh_id", 112}}, "KIVExhibitionDetailViewController", 112},
        {1, {{"status", 2}, {"exh_id", 123}}, "KIVSceneViewController", 123},
        {1, {{"status", "4"}, {"exh_id", "101"}}, "KIVSceneViewController", 101},
        {1, {{"status", 5}, {"exh_id", 101}}, nullptr, 0},
        {1, {{"exh_id", 101}}, nullptr, 0},
        {3, {{"status", 4}, {"exh_id", 101}}, nullptr, 0},
    };
    for (const auto &c : cases) {
        Billboard billboard;
        billboard.page_id = c.pageId;
        billboard.o = c.o;
        const auto target = FindingExhibitionKinds::billboardTarget(billboard);
        SCOPED_TRACE(QJsonDocument(c.o).toJson(QJsonDocument::Compact).toStdString());
        // Stops the test on a mismatch. Below, the target is read just where one exists, and at
        // that point the case is known to name a screen.
        ASSERT_EQ(target.has_value(), c.screen != nullptr);
        if (target) {
            EXPECT_EQ(target->screen, QLatin1String(c.screen));
            EXPECT_EQ(target->exhibitionId, c.exhibitionId);
        }
    }
}

// Two calls must give the same object, so an id written through one reference is read through the
// other. The address is compared first, because equal ids alone could also come from two separate
// holders.
TEST(KIVChosenExhibitionTest, OneHolderForTheWholeRun)
{
    KIVChosenExhibition &holder = KIVChosenExhibition::sharedChosenExhibition();
    holder.exhibitionId = 101;
    EXPECT_EQ(&KIVChosenExhibition::sharedChosenExhibition(), &holder);
    EXPECT_EQ(KIVChosenExhibition::sharedChosenExhibition().exhibitionId, 101);
}
