/*
 * Checks two picture-grid screens: the layout page asks the sample back end for its pictures by
 * exhibition id, while the route page is handed its pictures as a JSON string. Each test opens a
 * page by its screen name, looks at the grid and its thumbnails, and some go on to the photo
 * browser that a tap or a direct call brings up. The layout tests must wait for a reply before
 * reading the grid; the route tests read it straight after opening. Picture paths come in relative
 * and are expected with the back end's base URL in front.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include "exhibitions/ExhibitionScreens.h"
#include "exhibitions/KIVExhibitionLayoutViewController.h"
#include "exhibitions/KIVRoadMapViewController.h"
#include "platform/widgets/ImageView.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/PhotoItemView.h"
#include "ui/PhotoModel.h"
#include "support/ScreenTestFixture.h"

namespace {
class LayoutAndRouteTest : public ScreenTestFixture
{
protected:
    // Pages are opened by name, so the screens have to be registered before a test body runs.
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        ExhibitionScreens::registerScreens();
    }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one; callers must still check for null before using the page.
    KIVExhibitionLayoutViewController *openLayout(int exhibitionId)
    {
        auto *page = open<KIVExhibitionLayoutViewController>(QStringLiteral("KIVExhibitionLayoutViewController"),
                                                             {{QStringLiteral("exhibitionId"), exhibitionId}});
        EXPECT_NE(page, nullptr);
        return page;
    }

    KIVRoadMapViewController *openRoute(const QString &guide)
    {
        auto *page = open<KIVRoadMapViewController>(QStringLiteral("KIVRoadMapViewController"),
                                                    {{QStringLiteral("guideJsonStr"), guide}});
        EXPECT_NE(page, nullptr);
        return page;
    }

    // The photo browser a tap put in the window.
    PhotoBroswerVC *shownBrowser() const
    {
        // Looks through all the window's descendants, at whatever depth, and gives null when no
        // browser is there.
        for (QWidget *widget : window->findChildren<QWidget *>())
            if (auto *browser = dynamic_cast<PhotoBroswerVC *>(widget))
                return browser;
        return nullptr;
    }

    // Whether a thumbnail can be scrolled fully into the grid's view.
    static bool reachable(QScrollArea *area, QWidget *thumbnail)
    {
        // Scrolled to the end, the view's lower edge lies at maximum + viewport height, with one
        // pixel of slack allowed. With a maximum of 300 and a viewport of 500, a bottom of 800
        // passes (500 < 501) and 801 does not. The second condition catches a thumbnail placed
        // below the end of the content widget.
        const int bottom = thumbnail->geometry().bottom();
        return bottom - area->verticalScrollBar()->maximum() < area->viewport()->height() + 1 &&
               bottom <= area->widget()->height();
    }
};
} // namespace

TEST_F(LayoutAndRouteTest, ATappedLayoutThumbnailOpensTheBrowserThere)
{
    KIVExhibitionLayoutViewController *page = openLayout(101);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("展会分布"));
    ASSERT_TRUE(waitUntil([&] { return page->isGridShown(); }));
    // The whole list of requests is compared, so a second request would fail here too.
    EXPECT_EQ(sentTo(QStringLiteral("/app/listExhibitionLayout")), (QList<QMap<QString, QString>>{{{"p.id", "101"}}}));
    const QList<ImageView *> thumbs = page->contentView()->thumbnails();
    ASSERT_EQ(thumbs.size(), 3);
    EXPECT_EQ(thumbs.at(2)->geometry().top(), thumbs.at(0)->geometry().top()) << "three make one row";
    EXPECT_EQ(page->guidePicsArray().at(0), backend.baseUrl() + QStringLiteral("pic/layout/10101.png"));

    page->contentView()->touchImage(2);
    PhotoBroswerVC *browser = shownBrowser();
    ASSERT_NE(browser, nullptr);
    advance(400);
    // Pages count from 0 while the picture's mid and texts count from 1: thumbnail 2 gives mid 3
    // and 标题3.
    EXPECT_EQ(browser->page(), 2u);
    ASSERT_NE(browser->currentItemView(), nullptr);
    const PhotoModelPtr model = browser->currentItemView()->photoModel();
    EXPECT_EQ(model->mid, 3u);
    EXPECT_EQ(model->title, QStringLiteral("标题3"));
    EXPECT_EQ(model->desc, QStringLiteral("图片描述3"));
    EXPECT_EQ(model->sourceImageView.data(), thumbs.at(2));
}

TEST_F(LayoutAndRouteTest, TwelveLayoutPicturesScrollSoEveryOneCanBeReached)
{
    KIVExhibitionLayoutViewController *page = openLayout(104);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->isGridShown(); }));
    const QList<ImageView *> thumbs = page->contentView()->thumbnails();
    ASSERT_EQ(thumbs.size(), 12);
    QCoreApplication::processEvents();
    // Twelve pictures at three a row make four rows. Without a scroll range the next check would
    // say nothing about scrolling.
    EXPECT_GT(page->scrollView()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(reachable(page->scrollView(), thumbs.last()));
    EXPECT_LT(thumbs.at(8)->geometry().bottom(), thumbs.at(9)->geometry().top()) << "rows do not overlap";
}

TEST_F(LayoutAndRouteTest, ARefusedLayoutShowsTheTextAndNoGrid)
{
    // Must be registered before the page opens, as opening it sends the request.
    backend.registerAction(QStringLiteral("/app/listExhibitionLayout"), false, [](SampleBackend &, const BackendRequest &) {
        return BackendReply::error(3, QStringLiteral("布局未发布"));
    });
    KIVExhibitionLayoutViewController *page = openLayout(101);
    ASSERT_NE(page, nullptr);
    // The grid is also hidden before the reply, so its absence means something only once the alert
    // has come.
    ASSERT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("布局未发布")});
    EXPECT_FALSE(page->isGridShown());
}

TEST_F(LayoutAndRouteTest, TheRoutePageShowsTheGuidesPictures)
{
    struct Case
    {
        const char *name;
        QString guide;
        int thumbnails;
        bool alert;
    };
    // An empty guide alone brings the alert and hides the grid. A guide that is not a JSON array
    // still shows the grid, with no thumbnails and no alert.
    const Case cases[] = {
        {"two paths", QStringLiteral("[\"pic/guide/1.png\",\"pic/guide/2.png\"]"), 2, false},
        {"empty guide", QString(), 0, true},
        {"an object", QStringLiteral("{\"a\":\"pic/guide/1.png\"}"), 0, false},
        {"not json", QStringLiteral("pic/guide/1.png"), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The alerts are shared by all the cases, so one case's text would be counted in the next.
        alerts->clear();
        KIVRoadMapViewController *page = openRoute(c.guide);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), QStringLiteral("展会路线"));
        EXPECT_EQ(page->contentView()->thumbnails().size(), c.thumbnails);
        EXPECT_EQ(page->isGridShown(), !c.alert);
        EXPECT_EQ(alertTexts(), c.alert ? QStringList{QStringLiteral("暂未更新路线信息")} : QStringList());
        nav->popViewController(false);
    }
    KIVRoadMapViewController *page = openRoute(cases[0].guide);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->guidePicsArray().at(1), backend.baseUrl() + QStringLiteral("pic/guide/2.png"));
    PhotoBroswerVC *browser = page->networkImageShow(1);
    ASSERT_NE(browser, nullptr);
    advance(400);
    ASSERT_NE(browser->currentItemView(), nullptr);
    EXPECT_EQ(browser->currentItemView()->photoModel()->title, QStringLiteral("标题2"));
    // Two pictures have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(page->networkImageShow(2), nullptr) << "no page past the last picture";
}
