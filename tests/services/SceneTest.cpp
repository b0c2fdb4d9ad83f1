/*
 * Exercises the exhibition hub: its detail request, the grid of functions the back end chooses,
 * the follow button, the route to the pavilion and the billboard carousel. The hub builds its
 * content only after the detail reply, so openHub() waits for that unless a refusal is expected.
 * Grid buttons and billboards then lead to other screens, action sheets, maps or outside
 * addresses, each caught by a recorder or a placeholder. The carousel runs on the manual clock,
 * and the last hub test follows its timer until the page is deleted.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeZone>

#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/KIVExhibitionTypeListViewController.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/DesktopMapsOpener.h"
#include "services/KIVExhibitorDetailViewController.h"
#include "services/KIVSceneViewController.h"
#include "services/MapsOpener.h"
#include "services/SceneRoute.h"
#include "services/ServicesScreens.h"
#include "support/ScreenTestFixture.h"

namespace {
// Takes the place of the system's maps. Each call adds one list to opened, so its size is the
// number of routes asked for; only the options of the latest call are kept.
class RecordingMapsOpener : public MapsOpener
{
public:
    void openMaps(const QList<MapItem> &items, const MapLaunchOptions &options) override
    {
        opened << items;
        lastOptions = options;
    }
    QList<QList<MapItem>> opened;
    MapLaunchOptions lastOptions;
};

class SceneTest : public ScreenTestFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the base sets up first, both registrations follow, and only then are
        // four names removed, as a later registration would bring the real pages back.
        ScreenTestFixture::SetUp();
        ServicesScreens::registerScreens();
        ExhibitionScreens::registerScreens();
        // The grid's web, news and event pages have tests of their own; here the roads to
        // them end at placeholders that show what the hub handed over.
        for (const char *page : {"KIVWebWithToolbarViewController", "KIVActionWebViewController",
                                 "KIVSceneForumViewController", "KIVCompanyNewsRootViewController"})
            ScreenRegistry::remove(QLatin1String(page));
        maps = std::make_shared<RecordingMapsOpener>();
        MapsOpener::install(maps);
    }
    void TearDown() override
    {
        // Removes the recorder, which was installed for the whole process, so that it does not
        // reach into the next test.
        MapsOpener::install(nullptr);
        ScreenTestFixture::TearDown();
    }

    // Pass false for waitForPage when the detail will be refused: isBuilt() then stays false, and
    // the wait would run out and fail the test.
    KIVSceneViewController *openHub(int exhibitionId, bool waitForPage = true)
    {
        auto *hub = open<KIVSceneViewController>(QStringLiteral("KIVSceneViewController"),
                                                 {{QStringLiteral("exhibitionId"), exhibitionId}});
        EXPECT_NE(hub, nullptr);
        if (!hub)
            return nullptr;
        // Set straight after the push, before the reply is waited for, because the dates are
        // written when the page is built.
        hub->setTimeZone(QTimeZone("Asia/Shanghai"));
        if (waitForPage) {
            EXPECT_TRUE(waitUntil([&] { return hub->isBuilt(); }));
        }
        return hub;
    }

    // The caption is in a label inside each button, not in the button's own text. The order is
    // that of the grid, so an index in this list is also an index into gridButtons().
    static QStringList titles(const KIVSceneViewController *hub)
    {
        QStringList out;
        for (QPushButton *button : hub->gridButtons())
            out << button->findChild<QLabel *>()->text();
        return out;
    }

    // A detail reply of the test's own for every exhibition.
    void serveDetail(const QJsonObject &data)
    {
        // The data is captured by value, as the handler runs after this call has returned. Calling
        // again replaces the earlier reply.
        backend.registerAction(QStringLiteral("/app/getExhibition"), false,
                               [data](SampleBackend &, const BackendRequest &) { return BackendReply::ok(data); });
    }

    std::shared_ptr<RecordingMapsOpener> maps;
};
} // namespace

TEST_F(SceneTest, HubShowsTheExhibitionAndAllEightFunctions)
{
    KIVSceneViewController *hub = openHub(101);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->title(), QStringLiteral("场景"));
    EXPECT_EQ(sentTo(QStringLiteral("/app/getExhibition")),
              (QList<QMap<QString, QString>>{{{QStringLiteral("p.id"), QStringLiteral("101")}}}));
    EXPECT_EQ(hub->nameLabel()->text(), QStringLiteral("2026第十二届中国国际工业博览会"));
    EXPECT_EQ(hub->pavilionLabel()->text(), QStringLiteral("展馆: 上海新国际博览中心 "));
    EXPECT_EQ(hub->dateTimeLabel()->text(), QStringLiteral("时间: 2026/12/14 - 2026/12/18"));
    EXPECT_EQ(hub->collectBtn()->text(), QStringLiteral("关注"));

    EXPECT_EQ(titles(hub), (QStringList{"展会介绍", "招商信息", "展商展品", "路线", "展位布局", "同期活动", "资讯", "通知"}));
    const int W = 320;
    // A quarter of 320 is 80, so button 4 begins the second row at (0, 80) and button 7 ends it at
    // (240, 80).
    EXPECT_EQ(hub->gridButtons().at(4)->geometry(), QRect(0, W / 4, W / 4, W / 4)) << "two rows of four";
    EXPECT_EQ(hub->gridButtons().at(7)->geometry(), QRect(3 * W / 4, W / 4, W / 4, W / 4));
    // The top is 144 + 109 = 253, and two rows of 80 with 20 to spare make a height of 180.
    EXPECT_EQ(hub->gridPanel()->geometry(), QRect(0, int(W * 0.45) + 109, W, W / 2 + 20));

    // The five billboards lie between copies of the last and the first.
    EXPECT_EQ(hub->scrollView()->pictureCount(), 5);
    // Seven views for five pictures: the two copies let the carousel run past either end without a
    // jump.
    EXPECT_EQ(hub->scrollView()->imageViews().size(), 7);
    EXPECT_EQ(hub->pageControl()->numberOfPages(), 5);
    advance(6000);
    EXPECT_EQ(hub->pageControl()->currentPage(), 1) << "the carousel moves on every 6 seconds";
}

TEST_F(SceneTest, TheBackEndChoosesTheGridAndEachEntryOpensItsPage)
{
    KIVSceneViewController *hub = openHub(102);
    ASSERT_NE(hub, nullptr);
    // Only the functions named in the reply get a button, and they close up without gaps.
    EXPECT_EQ(titles(hub), (QStringList{"招商信息", "资讯"}));
    // A single row: 80 + 20.
    EXPECT_EQ(hub->gridPanel()->height(), 320 / 4 + 20);

    // The index is the place in this grid, not a fixed function. News is button 1 here but button
    // 6 in the full grid, so a click has to go by the function behind the button.
    hub->gridButtons().at(1)->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVCompanyNewsRootViewController"));
    EXPECT_EQ(topPlaceholder()->property(QStringLiteral("exhibitionId")), 102);
    nav->popViewController(false);

    hub->gridButtons().at(0)->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVWebWithToolbarViewController"));
    // The whole map is compared, so a property too many fails as well. The page gets the text
    // itself in htmlString, with no address to load it from.
    EXPECT_EQ(topPlaceholder()->properties(),
              (QVariantMap{{QStringLiteral("operationFlag"), 1},
                           {QStringLiteral("webTitle"), QStringLiteral("招商信息")},
                           {QStringLiteral("htmlString"), hub->exhibitionDetail()->invest_info},
                           {QStringLiteral("exhibitionId"), 102},
                           {QStringLiteral("ee_Id"), 1020}}));
    // Keeps the comparison above meaningful; with an empty text it would pass even if nothing had
    // been handed over.
    EXPECT_FALSE(hub->exhibitionDetail()->invest_info.isEmpty());
}

TEST_F(SceneTest, GridEntriesOfTheFullGrid)
{
    KIVSceneViewController *hub = openHub(101);
    ASSERT_NE(hub, nullptr);
    struct Case
    {
        int k;
        const char *screen;
        const char *property;
        QVariant value;
    };
    // Button 0 appears twice because each case looks at one property only.
    const Case cases[] = {
        {0, "KIVWebWithToolbarViewController", "operationFlag", 0},
        {0, "KIVWebWithToolbarViewController", "webTitle", QStringLiteral("展会介绍")},
        {5, "KIVSceneForumViewController", "exhibitionId", 101},
    };
    for (const Case &c : cases) {
        hub->gridButtons().at(c.k)->click();
        ASSERT_NE(topPlaceholder(), nullptr) << c.screen;
        EXPECT_EQ(topPlaceholder()->screenName(), QLatin1String(c.screen));
        EXPECT_EQ(topPlaceholder()->property(QLatin1String(c.property)), c.value);
        nav->popViewController(false);
    }
    // The category list is a real screen here, since its name was not among those removed in
    // SetUp.
    hub->gridButtons().at(2)->click();
    auto *categories = dynamic_cast<KIVExhibitionTypeListViewController *>(nav->topViewController());
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->exhibitionId(), 101);
    nav->popViewController(false);
    QCoreApplication::processEvents();

    hub->gridButtons().at(7)->click(); // "通知"
    // The eighth button is drawn but leads nowhere: the hub stays on top and no sheet appears.
    EXPECT_EQ(nav->topViewController(), hub);
    EXPECT_TRUE(sheets->shown().empty());
}

// The title goes from "关注" to "取消关注" after following and to "加关注" after leaving again, so the last
// one is not the title the page started with.
TEST_F(SceneTest, FollowingFlipsTheTitleOneRequestAtATime)
{
    login(1024);
    KIVSceneViewController *hub = openHub(101);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->collectBtn()->text(), QStringLiteral("关注"));

    // The two clicks follow each other with no event handling in the test between them, so no
    // reply can arrive before the second.
    hub->collectBtn()->click();
    hub->collectBtn()->click(); // a second tap before the reply sends nothing
    ASSERT_TRUE(waitUntil([&] { return hub->collectBtn()->text() == QStringLiteral("取消关注"); }));
    hub->collectBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return hub->collectBtn()->text() == QStringLiteral("加关注"); }));
    const QString id = QStringLiteral("p.id"), follow = QStringLiteral("p.int1");
    // Exactly two requests, 1 to follow and 0 to stop. The extra tap was dropped and not kept for
    // later, or a third would be here.
    EXPECT_EQ(sentTo(QStringLiteral("/app/favorExh")),
              (QList<QMap<QString, QString>>{{{id, "101"}, {follow, "1"}}, {{id, "101"}, {follow, "0"}}}));

    // A refusal leaves the title and the flag.
    backend.registerAction(QStringLiteral("/app/favorExh"), true, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(3, QStringLiteral("操作太频繁"));
    });
    hub->collectBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("操作太频繁")});
    EXPECT_EQ(hub->collectBtn()->text(), QStringLiteral("加关注"));
    // Title and flag change on a good reply only; changed at the tap, they would now disagree with
    // the back end.
    EXPECT_EQ(hub->favorFlag(), 0);
}

TEST_F(SceneTest, ARefusedDetailShowsItsTextAndBuildsNothing)
{
    backend.registerAction(QStringLiteral("/app/getExhibition"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(108001, QStringLiteral("展会不存在"));
    });
    KIVSceneViewController *hub = openHub(999, false);
    ASSERT_NE(hub, nullptr);
    // The alert marks the moment the refusal was handled; checked sooner, an unbuilt page would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("展会不存在")});
    EXPECT_FALSE(hub->isBuilt());
    EXPECT_TRUE(hub->gridButtons().isEmpty());
}

TEST_F(SceneTest, TheRouteGoesToTheFirstPavilionOnlyWithAUsableCoordinate)
{
    KIVSceneViewController *hub = openHub(101);
    ASSERT_NE(hub, nullptr);
    hub->gridButtons().at(3)->click();
    ASSERT_EQ(sheets->shown().size(), 1u);
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("查看路线"));
    EXPECT_EQ(sheets->shown().back().buttonTitles(), (QStringList{"在地图中打开路线", "取消"}));
    // Button 1 is the cancel button, as in the titles above; button 0 opens the route.
    sheets->answer(1);
    EXPECT_TRUE(maps->opened.isEmpty()) << "cancel opens nothing";
    hub->gridButtons().at(3)->click();
    sheets->answer(0);
    ASSERT_EQ(maps->opened.size(), 1);
    const QList<MapItem> items = maps->opened.first();
    // The order is the direction of travel: the device's own position first, the pavilion second.
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].isCurrentLocation);
    EXPECT_EQ(items[0].name, QStringLiteral("我的位置"));
    EXPECT_EQ(items[1].name, QStringLiteral("上海新国际博览中心"));
    EXPECT_DOUBLE_EQ(items[1].latitude, 31.2036);
    EXPECT_DOUBLE_EQ(items[1].longitude, 121.5590);
    EXPECT_TRUE(maps->lastOptions.drivingDirections);
    EXPECT_TRUE(maps->lastOptions.showsTraffic);
    nav->popViewController(false);

    // No pavilions, or a coordinate that is no place on earth: no route.
    struct Case
    {
        const char *name;
        QJsonArray pavilions;
    };
    // Coordinates are given as text. The cases below cover text that is no number, an empty one, a
    // latitude beyond 90 and a longitude below -180.
    auto pavilion = [](const char *lat, const char *lon) {
        return QJsonArray{QJsonObject{{"name", "某展馆"}, {"latitude", lat}, {"longitude", lon}}};
    };
    const Case cases[] = {{"no pavilions", {}},          {"text", pavilion("abc", "121.5")},
                          {"latitude", pavilion("95", "121.5")}, {"longitude", pavilion("31.2", "-181")},
                          {"empty", pavilion("", "")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Function ids count from 1 while grid places count from 0: id 4 is the route, place 3 in
        // the full grid. As the only id in the list it becomes button 0 here.
        serveDetail(QJsonObject{{"id", 7}, {"name", "测试展"}, {"btns", QJsonArray{4}}, {"pavilions", c.pavilions}});
        KIVSceneViewController *other = openHub(7);
        ASSERT_NE(other, nullptr);
        other->gridButtons().at(0)->click();
        sheets->answer(0);
        // Still the one route from the first part. The recorder is shared by all the cases, so any
        // route opened here would raise the count.
        EXPECT_EQ(maps->opened.size(), 1);
        nav->popViewController(false);
    }
}

TEST_F(SceneTest, NoPavilionsNoBillboardsAndOddIdsKeepThePageWhole)
{
    // Of these ids, 0 and 12 name no function and are left out, while "3" as text and 5.0 as a
    // fraction type are accepted. The carousel is an object where a list is needed, and the guide
    // is not JSON at all; both count as empty.
    serveDetail(QJsonObject{{"id", 8}, {"name", "测试展"}, {"btns", QJsonArray{0, "3", 12, 5.0}}, {"carousel", "{\"a\":1}"},
                            {"guide", "not json"}, {"favor", 2}});
    KIVSceneViewController *hub = openHub(8);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->pavilionLabel()->text(), QStringLiteral("展馆: "));
    EXPECT_EQ(titles(hub), (QStringList{"展商展品", "展位布局"}));
    EXPECT_EQ(hub->scrollView()->pictureCount(), 0) << "the default banner stays";
    // Without billboards there is no page control, so code that handles a carousel tick has to
    // allow for null.
    EXPECT_EQ(hub->pageControl(), nullptr);
    EXPECT_TRUE(hub->guidePicsArray().isEmpty());
    EXPECT_EQ(hub->collectBtn()->text(), QString()) << "a follow state other than 0 or 1 has no title";
    advance(6000); // ticks over no billboards change nothing
}

TEST_F(SceneTest, BillboardsOpenTheirTargetsAndTheTimerEndsWithThePage)
{
    KIVSceneViewController *hub = openHub(101);
    ASSERT_NE(hub, nullptr);
    // The sample hub's billboards: a web address, an exhibition, a news flash (no target),
    // an exhibitor and a product.
    hub->scrollView()->tapPicture(0);
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/p/about.html"))}));
    // Taps go by the billboard's own index from 0, not by the position among the image views with
    // their two copies.
    hub->scrollView()->tapPicture(2);
    EXPECT_EQ(nav->topViewController(), hub);
    hub->scrollView()->tapPicture(3);
    auto *exhibitor = dynamic_cast<KIVExhibitorDetailViewController *>(nav->topViewController());
    ASSERT_NE(exhibitor, nullptr);
    EXPECT_EQ(exhibitor->ee_id, 5001);
    nav->popViewController(false);
    hub->scrollView()->tapPicture(1);
    auto *next = dynamic_cast<KIVSceneViewController *>(nav->topViewController());
    ASSERT_NE(next, nullptr) << "an exhibition billboard opens another hub";
    EXPECT_EQ(next->exhibitionId(), 101);
    // Four billboards have been tapped by now, the one without a target included, and four
    // requests are expected on this path.
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/bb")) == 4; }));

    ASSERT_TRUE(waitUntil([&] { return next->isBuilt(); }));
    // A QPointer turns null when its object is deleted. The plain pointer would not show that and
    // must not be used after the page has gone.
    QPointer<KIVSceneViewController> page = next;
    EXPECT_EQ(next->activeScreenTimerCount(), 1);
    // Counted after the second hub is built, so that its carousel timer is in the number.
    const int running = clock->activeCount();
    nav->popViewController(false);
    // Popping only schedules the deletion; it is carried out here so that the timers can be
    // counted without the page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    EXPECT_LE(clock->activeCount(), running - 1) << "the carousel timer stops when its page leaves";
}

TEST_F(SceneTest, TheDesktopOpenerHandsTheSystemAGeoAddressOrShowsThePlace)
{
    DesktopMapsOpener desktop;
    // The route has two items, yet only the destination shows in the address below, written with
    // six decimals: 31.2036 becomes 31.203600.
    const QList<MapItem> route = SceneRoute::routeItems(MapItem{QStringLiteral("上海新国际博览中心"), false, 31.2036, 121.559});
    desktop.openMaps(route, SceneRoute::routeOptions());
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("geo:31.203600,121.559000"))}));
    EXPECT_TRUE(alertTexts().isEmpty());

    // The opener's result decides what follows: true ends the matter, while false makes the
    // desktop opener show the place's name and coordinates in an alert.
    ExternalUrl::opener() = [](const QUrl &) { return false; }; // nothing on the desktop takes "geo:"
    desktop.openMaps(route, SceneRoute::routeOptions());
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("上海新国际博览中心\n31.203600,121.559000")});
}
