/*
 * Drives the exhibitor, product and company pages in a navigation stack against a sample back end.
 * openExhibitor opens the starting page, openTile goes on from one of its tiles to the product
 * pager, and swipeTo moves the pager; they wait for the answers, which arrive while events run.
 * Tests then compare the recorded requests with the state the pages expose and with the hints,
 * alerts, sheets and opened addresses. Product positions count from 0 in the pager but from 1 in
 * requests, so index 2 is asked for as number 3.
 */
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ProgressHud.h"
#include "services/HtmlText.h"
#include "services/KIVEnterpriseDetailViewController.h"
#include "services/KIVExhibitorCellBtn.h"
#include "services/KIVExhibitorDetailViewController.h"
#include "services/KIVProductDetailViewController.h"
#include "services/KIVProductDetailWithoutActionViewController.h"
#include "services/ServicesScreens.h"
#include "services/web/BridgeWebPage.h"
#include "services/web/WebScreens.h"
#include "support/ScreenTestFixture.h"

namespace {
using Fields = QMap<QString, QString>;
using ProductPaging::Swipe;

class ProductPagesTest : public ScreenTestFixture
{
protected:
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        // These come first so that the web pages' makers registered next take the place of the
        // lazy ones; in the reverse order the lazy ones would win.
        ServicesScreens::registerScreens();
        // This program links the browser: the web pages' makers instead of the lazy ones.
        WebScreens::registerScreens();
    }

    // The exhibitor page of 5001 as a booth row opens it, with its first five products.
    KIVExhibitorDetailViewController *openExhibitor()
    {
        auto *page = open<KIVExhibitorDetailViewController>(QStringLiteral("KIVExhibitorDetailViewController"),
                                                            {{QStringLiteral("ee_id"), 5001},
                                                             {QStringLiteral("operationFlag"), 1},
                                                             {QStringLiteral("booth_no"), QStringLiteral("A12")}});
        EXPECT_NE(page, nullptr);
        if (page) {
            // The details and the products are both needed: the details alone do not mean that
            // there are tiles to tap.
            EXPECT_TRUE(waitUntil([&] { return page->exhibitorDetail().has_value() && page->dataArray().size() == 5; }));
        }
        return page;
    }

    // The pager at the exhibitor's tile, once the product and its reported height are in.
    KIVProductDetailViewController *openTile(int index)
    {
        KIVExhibitorDetailViewController *exhibitor = openExhibitor();
        if (!exhibitor)
            return nullptr;
        // The page expects the tile's tag, which is a fixed offset plus the index from 0, so
        // openTile(2) taps the third tile.
        exhibitor->productClicked(KIVExhibitorDetailViewController::kTileTag + index);
        // Lets the push finish, so that the top of the stack is the new page when it is read.
        QCoreApplication::processEvents();
        auto *pager = dynamic_cast<KIVProductDetailViewController *>(nav->topViewController());
        EXPECT_NE(pager, nullptr);
        if (pager) {
            // The height is reported by the description itself after it has loaded in the browser,
            // later than the product's data, hence the long limit.
            EXPECT_TRUE(waitUntil([&] { return pager->productDetail().has_value() && pager->webViewHeight() > 0; }, 20000));
        }
        return pager;
    }

    // Swipes and waits for the product at the index.
    bool swipeTo(KIVProductDetailViewController *pager, Swipe swipe, int index)
    {
        pager->handleSwipes(swipe);
        // Both conditions are needed: the white view covers the page from the swipe until the
        // answer has been handled, and after a failed move it goes away with the index unchanged.
        return waitUntil([&] { return pager->productIndex == index && !pager->whiteView()->isVisible(); }, 10000);
    }

    // Collects the texts of message overlays and leaves out those in other modes, so an overlay
    // showing progress is not taken for a hint.
    QStringList hints() const
    {
        QStringList out;
        for (ProgressHud *hud : ProgressHud::hudsIn(nav))
            if (hud->mode() == ProgressHud::Mode::Text)
                out << hud->labelText();
        return out;
    }

    // Makes an asynchronous call look synchronous: the browser gives the value to the callback
    // later, and events run here until it has.
    static QVariant runJs(QWebEnginePage *page, const QString &script)
    {
        QVariant result;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        waitUntil([&] { return done; }, 10000);
        return result;
    }

    // The picture is compared with nothing; the test just requires that it can be saved. Events
    // run first so that pending layout and painting are in it.
    void saveShot(const QString &name)
    {
        const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};
} // namespace

TEST_F(ProductPagesTest, TheThirdTilePagesThroughTheExhibitorsProducts)
{
    KIVProductDetailViewController *pager = openTile(2);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->title(), QStringLiteral("展品详情"));
    // Comparing the whole list also proves that opening the tile sent a single search.
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")),
              (QList<Fields>{{{"p.id1", "5001"}, {"p.id2", "0"}, {"p.id3", "0"}, {"p.q.k", ""}, {"p.q.no", "3"}, {"p.q.size", "1"}}}));
    EXPECT_EQ(pager->productDetail()->name, QStringLiteral("五轴铣床"));
    // More than the five products the exhibitor page had loaded, so the pager can go past the last
    // loaded tile.
    EXPECT_EQ(pager->total(), 8);
    // From the exhibitor page: no exhibitor strip.
    EXPECT_EQ(pager->tableView()->numberOfSections(), 2);

    // The description's own report sets its row: its height and 50 more.
    const int scrollHeight = runJs(pager->infoWebPage(), QStringLiteral("document.body.scrollHeight")).toInt();
    ASSERT_GT(scrollHeight, 0);
    ASSERT_TRUE(waitUntil([&] { return pager->webViewHeight() == scrollHeight + 50; }, 10000)) << pager->webViewHeight();
    EXPECT_EQ(pager->tableView()->rectForRow({1, 0}).height(), scrollHeight + 50);
    saveShot(QStringLiteral("product_pager"));

    // A left swipe of a finger across the table moves to the next product.
    const QPoint from(250, 200);
    // The finger goes from (250, 200) by way of (150, 200) to (100, 196): 150 pixels left and 4
    // up, clearly sideways on a table that could also scroll.
    QTest::mousePress(pager->tableView(), Qt::LeftButton, {}, from);
    QTest::mouseMove(pager->tableView(), from - QPoint(100, 0));
    QTest::mouseRelease(pager->tableView(), Qt::LeftButton, {}, from - QPoint(150, 4));
    ASSERT_TRUE(waitUntil([&] { return pager->productIndex == 3 && !pager->whiteView()->isVisible(); }, 10000));
    EXPECT_EQ(pager->productDetail()->name, QStringLiteral("激光切割机"));

    // Four swipes, from index 3 to index 7, the last of the 8 products.
    for (int index = 4; index < 8; ++index)
        ASSERT_TRUE(swipeTo(pager, Swipe::Next, index)) << index;
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")).last().value("p.q.no"), QStringLiteral("8"));
    // Counted before the extra swipe, so that an unchanged count afterwards shows that the pager
    // stopped without asking.
    const qsizetype asked = sentTo(QStringLiteral("/app/searchProductDetail")).size();
    pager->handleSwipes(Swipe::Next);
    EXPECT_TRUE(hints().contains(QStringLiteral("已经是最后一个了")));
    // Gives a request sent by mistake the chance to show up before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")).size(), asked);
    EXPECT_EQ(pager->productIndex, 7);
}

TEST_F(ProductPagesTest, TheFirstTileSaysSoOnARightSwipe)
{
    KIVProductDetailViewController *pager = openTile(0);
    ASSERT_NE(pager, nullptr);
    pager->handleSwipes(Swipe::Previous);
    EXPECT_TRUE(hints().contains(QStringLiteral("已经是第一个了")));
    QCoreApplication::processEvents();
    // The one request is the one that opened the tile.
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")).size(), 1);
    EXPECT_EQ(pager->productIndex, 0);
}

TEST_F(ProductPagesTest, AFailedOrEmptyMoveKeepsThePositionAndUncovers)
{
    KIVProductDetailViewController *pager = openTile(1);
    ASSERT_NE(pager, nullptr);
    // Copied before the failing moves, to compare with the product on show after them.
    const QString shown = pager->productDetail()->name;

    struct Case
    {
        const char *name;
        BackendReply reply;
        const char *alert;
    };
    // A successful answer that still claims 8 products but carries none: success alone must not
    // move the position.
    BackendReply empty = BackendReply::ok(QJsonObject{{"total", 8}, {"ts", 0}, {"list", QJsonArray()}});
    const Case cases[] = {
        {"code 0 without a product", empty, ""},
        {"business error", BackendReply::error(109002, QStringLiteral("展品不存在")), "展品不存在"},
    };
    for (const Case &c : cases) {
        // Registered anew for each case in place of the previous answer. The reply is copied into
        // the handler, which the back end keeps after this function has returned.
        backend.registerAction(QStringLiteral("/app/searchProductDetail"), false,
                               [reply = c.reply](SampleBackend &, const BackendRequest &) { return reply; });
        const qsizetype asked = sentTo(QStringLiteral("/app/searchProductDetail")).size();
        pager->handleSwipes(Swipe::Next);
        // Checked right after the swipe, before events run: the cover goes up inside handleSwipes,
        // not with the answer.
        ASSERT_TRUE(pager->whiteView()->isVisible()) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !pager->whiteView()->isVisible(); }, 10000)) << c.name;
        // Exactly one more request, so a failed move is not tried again by itself.
        EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")).size(), asked + 1) << c.name;
        EXPECT_EQ(pager->productIndex, 1) << c.name;
        EXPECT_EQ(pager->productDetail()->name, shown) << c.name;
        // For the empty answer the alerts are not checked at all.
        if (c.alert[0]) {
            EXPECT_TRUE(alertTexts().contains(QString::fromUtf8(c.alert))) << c.name;
        }
    }
}

TEST_F(ProductPagesTest, AProductListRowShowsThatProductAndPagesFromItsPlace)
{
    // Logging in gives the browser check further down a cookie that could be sent.
    login(1024);
    auto *pager = open<KIVProductDetailViewController>(QStringLiteral("KIVProductDetailViewController"),
                                                       {{QStringLiteral("productId"), 7103},
                                                        {QStringLiteral("operationFlag"), 1},
                                                        {QStringLiteral("from_user_id"), 0}});
    ASSERT_NE(pager, nullptr);
    // The total is the sign that the product's place among its exhibitor's products is known,
    // which paging needs.
    ASSERT_TRUE(waitUntil([&] { return pager->total() == 8; }, 10000));
    EXPECT_EQ(sentTo(QStringLiteral("/app/getProduct")), (QList<Fields>{{{"p.id", "7103"}}}));
    // Opening by id uses another request than a tile does; the paging request is first sent by the
    // swipe further down.
    EXPECT_TRUE(sentTo(QStringLiteral("/app/searchProductDetail")).isEmpty());
    EXPECT_EQ(pager->productDetail()->name, QStringLiteral("激光切割机"));
    EXPECT_EQ(pager->productIndex, 3);
    EXPECT_EQ(pager->carouselPicsArray().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return pager->webViewHeight() > 0; }, 20000));

    // From a list: the exhibitor strip, filled from the product's company.
    EXPECT_EQ(pager->tableView()->numberOfSections(), 3);
    KIVExhibitorCellBtn *strip = pager->exhrCellBtn();
    EXPECT_EQ(strip->exhibitorNameLabel()->text(), QStringLiteral("上海精工机械有限公司"));
    EXPECT_EQ(strip->exhibitorPhoneLabel()->text(), QStringLiteral("联系电话: 021-5555 0101"));
    EXPECT_EQ(strip->logoImageView()->geometry(), QRect(10, 25, 50, 50));
    saveShot(QStringLiteral("product_pager_from_list"));

    // The description is another user's HTML: a back-end page it opens in place gets no
    // login cookie, and its bridge links do nothing.
    BridgeWebPage *description = pager->infoWebPage();
    // Attached before the script runs, so that the signal cannot be missed.
    QSignalSpy dropped(description, &BridgeWebPage::bridgeLinkDropped);
    runJs(description, QStringLiteral("location.href = 'protocol://gotoPage:action=1&p.id1=25'"));
    // The outcome of this wait is not checked. It gives the link up to 3 seconds to take effect,
    // and the unchanged stack below is the proof.
    waitUntil([&] { return dropped.count() >= 1; }, 3000);
    EXPECT_EQ(nav->topViewController(), pager);
    EXPECT_EQ(nav->viewControllers().size(), 2);
    // The address is put together from the back end's own base, so this is a page for which a
    // login cookie would normally be sent.
    runJs(description, QStringLiteral("location.href = '%1app/getExhibitionForum?p.id=3'").arg(backend.baseUrl()));
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/getExhibitionForum")) == 1; }, 10000));
    EXPECT_FALSE(backend.requests(QStringLiteral("/app/getExhibitionForum")).first().hadCookie);

    // Paging goes on from its place in the exhibitor's list.
    ASSERT_TRUE(swipeTo(pager, Swipe::Next, 4));
    // Number 5 is index 4, and the exhibitor's id came from the product itself, since this page
    // was opened with a product id alone.
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProductDetail")),
              (QList<Fields>{{{"p.id1", "5001"}, {"p.id2", "0"}, {"p.id3", "0"}, {"p.q.k", ""}, {"p.q.no", "5"}, {"p.q.size", "1"}}}));

    strip->tapped();
    QCoreApplication::processEvents();
    auto *exhibitor = dynamic_cast<KIVExhibitorDetailViewController *>(nav->topViewController());
    ASSERT_NE(exhibitor, nullptr);
    EXPECT_EQ(exhibitor->ee_id, 5001);
}

TEST_F(ProductPagesTest, TheBillboardProductShowsItsDescriptionAsTextAndStopsItsCarouselWhenLeft)
{
    auto *page = open<KIVProductDetailWithoutActionViewController>(QStringLiteral("KIVProductDetailWithoutActionViewController"),
                                                                   {{QStringLiteral("productId"), 7001}, {QStringLiteral("operationFlag"), 0}});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->productDetail().has_value(); }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/getProduct")), (QList<Fields>{{{"p.id", "7001"}}}));
    EXPECT_EQ(page->tableView()->numberOfSections(), 2);
    ASSERT_NE(page->carousel(), nullptr);
    EXPECT_EQ(page->carousel()->pictureCount(), 3);
    // Whole-number arithmetic: 320 * 90 = 28800, and divided by 108 that is 266 with the rest
    // dropped. Dividing first would give 0.
    EXPECT_EQ(page->tableView()->rectForHeader(0).height(), 320 * 90 / 108);

    // Found by object name and type, which also shows that this page uses a text widget where the
    // pager uses a browser.
    auto *description = page->findChild<QTextEdit *>(QStringLiteral("description"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->toPlainText().contains(QStringLiteral("立式数控加工中心")));
    EXPECT_FALSE(description->toPlainText().contains(QStringLiteral("wvheight")));
    const QString brief = page->productDetail()->brief;
    // The text is measured at the width it is laid out in, 320 - 16 = 304, and the row adds 100 to
    // that height.
    EXPECT_EQ(page->tableView()->rectForRow({1, 0}).height(), HtmlText::height(brief, 320 - 16) + 100);
    saveShot(QStringLiteral("product_detail"));

    // The carousel moves every five seconds while the page is shown, and not below another.
    EXPECT_TRUE(page->isCarouselRunning());
    // One interval takes the carousel from picture 0 to picture 1.
    advance(5000);
    EXPECT_EQ(page->carousel()->pageControl()->currentPage(), 1);
    // Puts another page on top, as the next check confirms; the carousel must pause while covered
    // and run again after the pop.
    page->toolBarBtn03Clicked();
    QCoreApplication::processEvents();
    EXPECT_NE(nav->topViewController(), page);
    EXPECT_FALSE(page->isCarouselRunning());
    nav->popViewController(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isCarouselRunning());
}

TEST_F(ProductPagesTest, CompanyIntroductionOffersCallAndWebsiteAndShowsNoInfo)
{
    KIVExhibitorDetailViewController *exhibitor = openExhibitor();
    ASSERT_NE(exhibitor, nullptr);
    exhibitor->toolBarBtn02Clicked();
    QCoreApplication::processEvents();
    auto *intro = dynamic_cast<KIVEnterpriseDetailViewController *>(nav->topViewController());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->title(), QStringLiteral("公司介绍"));
    EXPECT_EQ(intro->tableView()->numberOfSections(), 5);
    EXPECT_EQ(intro->enterpriseDetail.name, QStringLiteral("上海精工机械有限公司"));

    // The introduction is formatted text, not markup.
    auto *brief = intro->findChild<QTextEdit *>(QStringLiteral("introduction"));
    ASSERT_NE(brief, nullptr);
    EXPECT_TRUE(brief->toPlainText().contains(QStringLiteral("数控加工中心")));
    EXPECT_FALSE(brief->toPlainText().contains(QStringLiteral("<i>")));
    // No cooperation text: "暂无信息" in a 100-point row, shown with scripts off.
    EXPECT_EQ(intro->tableView()->rectForRow({4, 0}).height(), 100);
    EXPECT_EQ(intro->cooperationHtml(), QStringLiteral("暂无信息"));
    ASSERT_NE(intro->cooperationPage(), nullptr);
    EXPECT_FALSE(intro->cooperationPage()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

    intro->tableView()->tapRow({1, 0});
    // An assertion that ends the test, because back() on an empty list would be undefined.
    ASSERT_FALSE(sheets->shown().empty());
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("拨打电话"));
    EXPECT_EQ(sheets->shown().back().otherTitles, QStringList{QStringLiteral("呼叫 021-5555 0101")});
    // Answer 0 picks the first of the other titles, which is what makes the call.
    ASSERT_TRUE(sheets->answer(0));
    intro->tableView()->tapRow({2, 0});
    EXPECT_EQ(sheets->shown().back().title, QStringLiteral("网页跳转"));
    EXPECT_EQ(sheets->shown().back().otherTitles, QStringList{QStringLiteral("用Safari打开网址")});
    ASSERT_TRUE(sheets->answer(0));
    // The addresses stand in the order of the taps. The sheet shows the number as written, but the
    // address has the digits alone: "021-5555 0101" becomes 02155550101.
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("tel://02155550101")), QUrl(QStringLiteral("http://www.jinggong.example"))}));
    saveShot(QStringLiteral("company_introduction"));
}
