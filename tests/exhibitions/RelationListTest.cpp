/*
 * Drives the relation list, and the category list that leads to it, against the sample back end,
 * checking both what they send and what they show. One controller class serves several kinds of
 * list, and its operationFlag decides the title, the request path, the carousel and the page a tap
 * opens: 0 to 3 are the find searches, 4 the booths of an exhibition, 5 the followed exhibitors. A
 * screen test opens a list, waits for its first load, acts on it and compares the recorded form
 * fields, the rows or the placeholder on top of the stack. Some tests register their own back-end
 * action over the sample's to script refusals or empty replies. The last test needs no screen and
 * checks only which billboard addresses are accepted.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

#include "core/model/Records.h"
#include "exhibitions/BillboardTargets.h"
#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/KIVExhibitionRelationListViewController.h"
#include "exhibitions/KIVExhibitionTypeListViewController.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "ui/IMSearchBar.h"
#include "support/ScreenTestFixture.h"

namespace {
using Fields = QMap<QString, QString>;

class RelationListTest : public ScreenTestFixture
{
protected:
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        ExhibitionScreens::registerScreens();
    }

    // Returns after the first load has ended, so callers can check rows at once. A list that never
    // settles is reported as a failure but still returned; null means the name gave a screen of
    // another class, which callers stop on.
    KIVExhibitionRelationListViewController *openList(const QString &name, const QVariantMap &properties)
    {
        auto *list = open<KIVExhibitionRelationListViewController>(name, properties);
        EXPECT_NE(list, nullptr);
        if (list) {
            EXPECT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing() && !list->isLoadingRows(); }));
        }
        return list;
    }

    // The category travels twice: as p.int1 of the booth search and as p.id2 of the billboard
    // request. The exhibition's id is sent as p.id of the search.
    KIVExhibitionRelationListViewController *openBooths(int exhibitionId, int category)
    {
        return openList(QStringLiteral("KIVExhibitionRelationListViewController"),
                        {{QStringLiteral("operationFlag"), 4},
                         {QStringLiteral("exhibitionId"), exhibitionId},
                         {QStringLiteral("exhType"), category}});
    }

    // Calls the search bar's handlers in the order typing would cause them. The wait relies on
    // isLoadingRows() being true by the time the click handler returns; if loading started later,
    // the wait would end at once on the old rows.
    void search(KIVExhibitionRelationListViewController *list, const QString &keyword)
    {
        list->searchBarTextDidBeginEditing();
        list->searchBar()->setText(keyword);
        list->searchBarSearchButtonClicked();
        EXPECT_TRUE(waitUntil([&] { return !list->isLoadingRows(); }));
    }

    static QStringList titles(const KIVExhibitionRelationListViewController *list)
    {
        QStringList out;
        for (const auto &row : list->dataArray())
            out << row.title;
        return out;
    }

    static BackendReply billboards(const QJsonArray &list) { return BackendReply::ok(list); }
    // The id also names the picture, so 31 gives pic/cbb/31.png, a path relative to the back end's
    // base address. The record o holds the target a tap opens; an empty one means no target.
    static QJsonObject billboard(int id, int pageId, const QJsonObject &o)
    {
        return QJsonObject{{"id", id}, {"page_id", pageId}, {"pic", QStringLiteral("pic/cbb/%1.png").arg(id)}, {"o", o}};
    }
};
} // namespace

TEST_F(RelationListTest, BoothListAsksForBoothsThenBillboardsAndPagesToTheTotal)
{
    KIVExhibitionRelationListViewController *list = openBooths(101, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("展商列表"));
    EXPECT_EQ(list->activeScreenTimerCount(), 1) << "the carousel's timer belongs to the page";
    // openList() waits for the rows only. The billboards are a request of their own, so it must
    // have arrived before first() reads it below.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/listBillboard")) == 1; }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).first(),
              (Fields{{"p.id", "101"}, {"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}, {"p.int1", "1"}}));
    EXPECT_EQ(sentTo(QStringLiteral("/app/listBillboard")).first(), (Fields{{"p.id1", "2"}, {"p.id2", "1"}}));

    // Fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(list->dataArray().size(), 5);
    EXPECT_EQ(list->dataArray().first().subtitle, QStringLiteral("展位号: B01"));
    // The sample's first category holds 13 exhibitors: pages 2 and 3, then nothing more.
    for (int page = 2; page <= 4; ++page) {
        list->tableView()->beginLoadingMore();
        ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    }
    EXPECT_EQ(list->dataArray().size(), 13);
    // The opening load and two further pages bring 5, 5 and 3 rows. On the last turn of the loop
    // all 13 are held, so the footer ends without a request and the last page number sent stays 3.
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/searchBooth")), 3);
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).last().value("p.q.no"), QStringLiteral("3"));

    list->tableView()->tapRow({0, 2});
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVExhibitorDetailViewController"));
    // The whole map is compared, so an extra property fails too. The operationFlag here belongs to
    // the detail page: 1 from a booth, 0 from the find search and 2 from the followed list.
    EXPECT_EQ(topPlaceholder()->properties(),
              (QVariantMap{{"ee_id", 5005}, {"booth_no", "B05"}, {"enterprise_id", 0}, {"from_user_id", 0}, {"operationFlag", 1}}));
}

TEST_F(RelationListTest, SearchKeepsTheCarouselAndTheKeywordStaysForTheNextPull)
{
    KIVExhibitionRelationListViewController *list = openBooths(101, 1);
    ASSERT_NE(list, nullptr);
    // The pictures must be in place before the search; otherwise the later count of 3 would not
    // show that searching left them alone.
    ASSERT_TRUE(waitUntil([&] { return list->scrollView()->pictureCount() == 3; }));
    search(list, QStringLiteral("精工"));
    // A search starts again at page 1 and keeps the exhibition and category.
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).last(),
              (Fields{{"p.id", "101"}, {"p.q.k", "精工"}, {"p.q.no", "1"}, {"p.q.size", "5"}, {"p.int1", "1"}}));
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/listBillboard")), 1) << "searching keeps the billboards";
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("上海精工机械有限公司")});
    EXPECT_EQ(list->scrollView()->pictureCount(), 3);

    list->searchBarCancelButtonClicked();
    EXPECT_EQ(list->searchBar()->text(), QString());
    EXPECT_EQ(list->keyWords(), QStringLiteral("精工")) << "cancel keeps the keyword and rows";
    EXPECT_EQ(list->dataArray().size(), 1);
    list->tableView()->beginRefreshing();
    // A pull asks for the billboards again, which a search does not, so the second request shows
    // that the pull is under way. The booth search sent with it still carries the keyword although
    // the search field is empty.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/listBillboard")) == 2; }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).last().value("p.q.k"), QStringLiteral("精工"));
}

TEST_F(RelationListTest, EveryBillboardReplyRebuildsTheCarousel)
{
    int replies = 0;
    // The first reply brings two billboards, one with a target and one without; later replies
    // bring none.
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, [&replies](SampleBackend &, const BackendRequest &) {
        ++replies;
        return replies == 1 ? billboards({billboard(31, 3, {{"ee_id", "5002"}, {"p.opt", "2"}}), billboard(32, 4, {})})
                            : billboards({});
    });
    KIVExhibitionRelationListViewController *list = openBooths(101, 2);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->scrollView()->pictureCount() == 2; }));
    // Two pictures take four image views here, so the number of views must not be used as the
    // number of pictures.
    EXPECT_EQ(list->scrollView()->imageViews().size(), 4);
    EXPECT_EQ(list->carouselPicsArray().first(), backend.baseUrl() + QStringLiteral("pic/cbb/31.png"));

    list->scrollView()->tapPicture(0);
    ASSERT_NE(topPlaceholder(), nullptr);
    // The billboard's key p.opt reaches the page as opt: the prefix is dropped on the way, and the
    // text "2" is read as 2.
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("ee_id")), 5002) << "ids sent as text read as numbers";
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("opt")), 2);
    nav->popViewController(false);
    list->scrollView()->tapPicture(1);
    EXPECT_EQ(nav->topViewController(), list) << "a billboard without a target opens nothing";

    list->loadNewData();
    // The counter goes up while the back end is still answering, before the screen has the reply,
    // so the wait needs the empty carousel as well.
    ASSERT_TRUE(waitUntil([&] { return replies == 2 && list->scrollView()->pictureCount() == 0; }));
    EXPECT_TRUE(list->scrollView()->imageViews().isEmpty());
    EXPECT_FALSE(list->scrollView()->pageControl()->isVisible());
    // Taps were already made above, so the check compares with the count so far and not with zero.
    const int taps = backend.requestCount(QStringLiteral("/app/bb"));
    // These indexes were valid for the first reply. With the billboards gone they must be ignored,
    // not read past the end of the list.
    list->onClickImage(0);
    list->onClickImage(1);
    EXPECT_EQ(nav->topViewController(), list);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/bb")), taps) << "no tap reaches past the billboards";
}

TEST_F(RelationListTest, KindsOfTheFindGridSearchWithTheirKeyword)
{
    // kind is passed as operationFlag, firstTitle is the top row after searching for keyword, and
    // target is the complete property map expected on the opened page.
    struct Case
    {
        int kind;
        const char *title;
        const char *path;
        const char *keyword;
        const char *firstTitle;
        const char *screen;
        QVariantMap target;
    };
    const Case cases[] = {
        {0, "展馆", "/app/searchPavilion", "深圳", "深圳会展中心", "KIVPavilionDetailViewController", {{"pavilionId", 9}}},
        {1, "展会", "/app/searchExhibition", "茶业", "2027第八届中国国际茶业博览会", "KIVExhibitionDetailViewController",
         {{"exhibitionId", 112}}},
        {2, "展商", "/app/searchExhibitor", "华东", "华东电气集团", "KIVExhibitorDetailViewController",
         {{"ee_id", 5002}, {"enterprise_id", 0}, {"from_user_id", 0}, {"operationFlag", 0}}},
        {3, "展品", "/app/searchProduct", "伺服", "伺服电机", "KIVProductDetailViewController",
         {{"from_user_id", 0}, {"productId", 7002}, {"operationFlag", 1}}},
    };
    // The detail pages stay placeholders here, which keep their properties.
    ScreenRegistry::remove(QStringLiteral("KIVPavilionDetailViewController"));
    ScreenRegistry::remove(QStringLiteral("KIVExhibitionDetailViewController"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        KIVExhibitionRelationListViewController *list =
            openList(QStringLiteral("KIVExhibitionRelationListViewController"), {{"operationFlag", c.kind}});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title(), QString::fromUtf8(c.title));
        // Only the booth list has a carousel in these tests; the find kinds have no scroll view at
        // all, so code using scrollView() must allow for null, and no timer runs.
        EXPECT_EQ(list->scrollView(), nullptr);
        EXPECT_EQ(list->activeScreenTimerCount(), 0);
        const Fields first = sentTo(QLatin1String(c.path)).last();
        // Opening the list searches with an empty keyword, which brings a full page of 5 rows.
        EXPECT_EQ(first.value("p.q.k"), QString());
        EXPECT_EQ(first.value("p.q.no"), QStringLiteral("1"));
        EXPECT_EQ(first.value("p.q.size"), QStringLiteral("5"));
        EXPECT_EQ(list->dataArray().size(), 5);

        search(list, QString::fromUtf8(c.keyword));
        EXPECT_EQ(sentTo(QLatin1String(c.path)).last().value("p.q.k"), QString::fromUtf8(c.keyword));
        ASSERT_FALSE(list->dataArray().isEmpty());
        EXPECT_EQ(list->dataArray().first().title, QString::fromUtf8(c.firstTitle));
        list->tableView()->tapRow({0, 0});
        ASSERT_NE(topPlaceholder(), nullptr);
        EXPECT_EQ(topPlaceholder()->screenName(), QLatin1String(c.screen));
        EXPECT_EQ(topPlaceholder()->properties(), c.target);
        // One pop leaves the detail page and the second the list, so the next case starts from the
        // same stack.
        nav->popViewController(false);
        nav->popViewController(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(RelationListTest, FollowedExhibitorsComeInOneReplyAndTheFooterAsksNothing)
{
    // The login comes before the list is opened, because the opening already sends the request for
    // this user's exhibitors.
    login(1024);
    // The relations hub opens it by its hook name.
    KIVExhibitionRelationListViewController *list =
        openList(QStringLiteral("exhibitionRelationList"), {{QStringLiteral("operationFlag"), 5}});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("关注的展商"));
    // This request has no page number or size, only a keyword and a p.q.ts of 0, unlike the paged
    // searches.
    EXPECT_EQ(sentTo(QStringLiteral("/app/listFollowedExhibitor")), (QList<Fields>{{{"p.q.k", ""}, {"p.q.ts", "0"}}}));
    EXPECT_EQ(titles(list), (QStringList{"上海精工机械有限公司", "东方智造科技", "星辰电子有限公司"}));

    // Both ways to more rows are tried, the handler itself and the footer. The count must stay at
    // the one request of the opening, and the footer must not be left spinning.
    list->loadMoreData();
    list->tableView()->beginLoadingMore();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/listFollowedExhibitor")), 1);
    EXPECT_FALSE(list->tableView()->isLoadingMore());

    list->tableView()->tapRow({0, 1});
    ASSERT_NE(topPlaceholder(), nullptr);
    // The followed list passes on the exhibitor's enterprise_id, 8004 here, where the booth and
    // find lists pass 0.
    EXPECT_EQ(topPlaceholder()->properties(),
              (QVariantMap{{"ee_id", 5004}, {"enterprise_id", 8004}, {"from_user_id", 0}, {"operationFlag", 2}}));
}

TEST_F(RelationListTest, ARefusedOrLostPageKeepsTheRows)
{
    KIVExhibitionRelationListViewController *list = openBooths(101, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->dataArray().size(), 5);
    // Registered after the first page has loaded, so only the request for page 2 is refused.
    backend.registerAction(QStringLiteral("/app/searchBooth"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(3, QStringLiteral("服务器繁忙"));
    });
    list->tableView()->beginLoadingMore();
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isLoadingMore(); }));
    EXPECT_EQ(list->dataArray().size(), 5);
    // A refused page must not advance the index: with 2 here, the next attempt would ask for page
    // 3 and leave a gap of five rows.
    EXPECT_EQ(list->pageIndex(), 1);
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("服务器繁忙")});

    backend.stop(); // the connection fails from now on
    list->tableView()->beginRefreshing();
    // Given a limit of its own, since a lost connection may take longer to be noticed than a
    // reply. The pull has to end on failure too.
    ASSERT_TRUE(waitUntil([&] { return !list->tableView()->isRefreshing(); }, 15000));
    EXPECT_EQ(list->dataArray().size(), 5);
}

TEST_F(RelationListTest, CategoriesReplaceTheirRowsAndOpenTheBoothList)
{
    auto *categories = open<KIVExhibitionTypeListViewController>(QStringLiteral("KIVExhibitionTypeListViewController"),
                                                                 {{QStringLiteral("exhibitionId"), 101}});
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->title(), QStringLiteral("展商分类"));
    ASSERT_TRUE(waitUntil([&] { return categories->dataArray().size() == 5; }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/listBoothType")), (QList<Fields>{{{"p.id", "101"}}}));

    // Read by the action at each request, so the same handler can answer the first pull and refuse
    // the second.
    bool refuse = false;
    backend.registerAction(QStringLiteral("/app/listBoothType"), false, [&refuse](SampleBackend &, const BackendRequest &) {
        if (refuse)
            return BackendReply::error(3, QStringLiteral("服务器繁忙"));
        return BackendReply::ok(QJsonArray{QJsonObject{{"id", 4}, {"name", "智能制造"}}});
    });
    categories->tableView()->beginRefreshing();
    // One row after five shows that the reply replaced the rows; appending would have made six.
    ASSERT_TRUE(waitUntil([&] { return categories->dataArray().size() == 1; }));
    refuse = true;
    categories->tableView()->beginRefreshing();
    // The row count is 1 before and after the refusal and cannot tell when the reply is in, so the
    // wait watches the refresh instead.
    ASSERT_TRUE(waitUntil([&] { return !categories->tableView()->isRefreshing(); }));
    EXPECT_EQ(categories->dataArray().size(), 1) << "a refusal keeps the rows";

    categories->tableView()->tapRow({0, 0});
    auto *booths = dynamic_cast<KIVExhibitionRelationListViewController *>(nav->topViewController());
    ASSERT_NE(booths, nullptr);
    // This 4 is the booth kind of list. The 4 in the requests below is the id of the tapped
    // category, which happens to be equal.
    EXPECT_EQ(booths->operationFlag(), 4);
    // The booth list was opened by the tap and not by openList(), so both of its first requests
    // have to be waited for here.
    ASSERT_TRUE(waitUntil([&] {
        return backend.requestCount(QStringLiteral("/app/listBillboard")) == 1 && backend.requestCount(QStringLiteral("/app/searchBooth")) == 1;
    }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).first().value("p.int1"), QStringLiteral("4"));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchBooth")).first().value("p.id"), QStringLiteral("101"));
    EXPECT_EQ(sentTo(QStringLiteral("/app/listBillboard")).first().value("p.id2"), QStringLiteral("4"));
}

TEST(BillboardTargets, OnlyWebAddressesLeaveTheApp)
{
    struct Case
    {
        QJsonValue url;
        const char *expected;
    };
    const Case cases[] = {
        {"https://example.org/a", "https://example.org/a"}, {"HTTP://example.org", "HTTP://example.org"},
        {"javascript:alert(1)", ""},                        {"file:///etc/passwd", ""},
        {"geo:31,121", ""},                                  {QJsonValue(), ""},
        {12, ""},                                            {"http://", ""},
    };
    for (const Case &c : cases) {
        Billboard billboard;
        billboard.o = QJsonObject{{"url", c.url}};
        EXPECT_EQ(BillboardTargets::webAddress(billboard), QUrl(QString::fromUtf8(c.expected))) << c.url.toString().toStdString();
    }
}
