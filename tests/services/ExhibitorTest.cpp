/*
 * Opens an exhibitor's page against the sample back end and checks its header, its product tiles,
 * the follow button and the screens it leads to. The page sends two requests, one for the
 * exhibitor's detail and one for the first products, so tests wait for both before they look at
 * anything. Further products load when the scroll area reaches its end and a wait has passed,
 * which tests step through with `advance`. Following asks for the detail again, and the button
 * takes its state from that new reply.
 */
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "services/KIVExhibitorDetailViewController.h"
#include "services/ServicesScreens.h"
#include "support/ScreenTestFixture.h"

namespace {
using Fields = QMap<QString, QString>;

class ExhibitorTest : public ScreenTestFixture
{
protected:
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        ServicesScreens::registerScreens();
    }

    // The page of exhibitor 5001 as a booth list opens it, once its first products show.
    KIVExhibitorDetailViewController *openBooth(const QString &boothNo = QStringLiteral("A12"))
    {
        auto *page = open<KIVExhibitorDetailViewController>(QStringLiteral("KIVExhibitorDetailViewController"),
                                                            {{QStringLiteral("ee_id"), 5001},
                                                             {QStringLiteral("operationFlag"), 1},
                                                             {QStringLiteral("booth_no"), boothNo}});
        // EXPECT, since a function that returns a value cannot use ASSERT; callers check the
        // pointer before using it.
        EXPECT_NE(page, nullptr);
        if (page) {
            // The detail and the products come in separate replies, in either order, so both are
            // waited for. Five is the page size of the first product request.
            EXPECT_TRUE(waitUntil([&] { return page->exhibitorDetail().has_value() && page->dataArray().size() == 5; }));
        }
        return page;
    }

    // Scrolls to the bottom, then lets the one-second wait and the reply pass.
    void reachBottom(KIVExhibitorDetailViewController *page)
    {
        // Moves to the end and runs the pending events. The clock stays where it is, so callers
        // move it on with `advance`.
        ZBWaterView *water = page->waterView();
        water->setContentOffset(water->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
};

TEST_F(ExhibitorTest, BoothRowShowsHeaderAndPagesProductsUntilTotal)
{
    KIVExhibitorDetailViewController *page = openBooth();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("展品展示"));
    // Opened by exhibitor id, so `p.id1` is set while the company and the sending user go out as
    // 0.
    EXPECT_EQ(sentTo(QStringLiteral("/app/getExhibitor")),
              (QList<Fields>{{{"p.id1", "5001"}, {"p.id2", "0"}, {"p.id3", "0"}, {"p.opt", "0"}}}));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProduct")),
              (QList<Fields>{{{"p.id1", "5001"}, {"p.id2", "0"}, {"p.id3", "0"}, {"p.q.k", ""}, {"p.q.no", "1"}, {"p.q.size", "5"}}}));
    // The reply has no booth number: the opener's one shows, with the QR mark.
    EXPECT_EQ(page->boothLabel()->text(), QStringLiteral("展位号: A12"));
    EXPECT_NE(page->qrMark(), nullptr);
    EXPECT_EQ(page->nameLabel()->text(), QStringLiteral("上海精工机械有限公司"));

    // Five tiles in two columns below the header.
    const ZBWaterView *water = page->waterView();
    EXPECT_EQ(water->columns().size(), 2);
    // Tiles 0 and 1 lie side by side; tile 2 returns to the first column and so shares its x with
    // tile 0.
    EXPECT_LT(water->drawPoint(0).x(), water->drawPoint(1).x());
    EXPECT_EQ(water->drawPoint(0).x(), water->drawPoint(2).x());

    reachBottom(page);
    // The footer appears as soon as the end is reached, before a request goes out.
    ASSERT_NE(page->waterView()->footerView(), nullptr);
    // 900 ms is still inside the one-second wait; the next 200 ms bring it to 1,100 ms and let the
    // request go.
    advance(900);
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProduct")).size(), 1) << "asked before the wait was over";
    advance(200);
    // The second page adds the last three products: 5 + 3 = 8.
    ASSERT_TRUE(waitUntil([&] { return page->dataArray().size() == 8; }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProduct")).last().value("p.q.no"), QStringLiteral("2"));
    // Waited for separately, as the footer may go a moment after the rows arrive.
    EXPECT_TRUE(waitUntil([&] { return page->waterView()->footerView() == nullptr; }));

    // All eight are in: the bottom asks for nothing more.
    reachBottom(page);
    // Longer than the wait, so a request that was going to be sent would be counted below.
    advance(1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(sentTo(QStringLiteral("/app/searchProduct")).size(), 2);
    EXPECT_EQ(page->waterView()->footerView(), nullptr);
    page->grab().save(QStringLiteral("exhibitor_page.png"));
}

TEST_F(ExhibitorTest, BoothLabelFallsBackAndQrMarkNeedsOpenerBooth)
{
    // The reply's booth number wins over the opener's for the label, while the mark depends on the
    // opener's alone. With "B7" from the reply and none from the opener, the label shows B7 and
    // there is no mark.
    struct Case
    {
        QString replyBooth;
        QString openerBooth;
        QString label;
        bool qrMark;
    };
    const QList<Case> cases{{"B7", "A12", "展位号: B7", true}, {"", "A12", "展位号: A12", true}, {"B7", "", "展位号: B7", false}, {"", "", "", false}};
    for (const Case &c : cases) {
        // The case is captured by value, since the handler stays registered after this pass of the
        // loop. Each pass registers the action again with its own booth number.
        backend.registerAction(QStringLiteral("/app/getExhibitor"), false, [c](SampleBackend &, const BackendRequest &) {
            return BackendReply::ok(QJsonObject{{"id", 5001}, {"name", "N"}, {"booth_no", c.replyBooth}, {"follow_id", 0}});
        });
        KIVExhibitorDetailViewController *page = openBooth(c.openerBooth);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->boothLabel()->text(), c.label) << c.replyBooth.toStdString() << "/" << c.openerBooth.toStdString();
        EXPECT_EQ(page->qrMark() != nullptr, c.qrMark);
        // Takes the page off, so the next case starts from the same stack.
        nav->popViewController(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(ExhibitorTest, UnfollowThenFollowOneRequestAtATime)
{
    // The sample user already follows 5001.
    login(1);
    KIVExhibitorDetailViewController *page = openBooth();
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->exhibitorDetail()->follow_id, 0);
    // Kept now, because the page's own value turns to 0 after the unfollow and the request is
    // compared with the old one.
    const int followId = page->exhibitorDetail()->follow_id;
    EXPECT_EQ(page->favImageName(), QStringLiteral("icon_follow_highlighted"));

    // A second tap while the request is out sends nothing.
    page->favBtn()->click();
    page->favBtn()->click();
    // The request count alone is not enough: it can rise before the page has the reply, so the
    // changed follow id is waited for too.
    ASSERT_TRUE(waitUntil([&] { return sentTo(QStringLiteral("/app/getExhibitor")).size() == 2 && page->exhibitorDetail()->follow_id == 0; }));
    // Unfollowing names the follow record in `p.id3` and sends option 0. The list has one entry
    // although the button was clicked twice.
    EXPECT_EQ(sentTo(QStringLiteral("/app/followExhibitor")),
              (QList<Fields>{{{"p.id3", QString::number(followId)}, {"p.option", "0"}, {"p.int1", "0"}}}));
    EXPECT_EQ(page->favImageName(), QStringLiteral("icon_follow"));
    EXPECT_EQ(page->followedDoneOrNot(), 0);

    page->favBtn()->click();
    ASSERT_TRUE(waitUntil([&] { return sentTo(QStringLiteral("/app/getExhibitor")).size() == 3 && page->exhibitorDetail()->follow_id > 0; }));
    // Following has no record to name yet, so it sends the exhibitor's id in `p.id1` with option
    // 1.
    EXPECT_EQ(sentTo(QStringLiteral("/app/followExhibitor")).last(),
              (Fields{{"p.id1", "5001"}, {"p.id2", "0"}, {"p.option", "1"}, {"p.int1", "0"}}));
    EXPECT_EQ(page->favImageName(), QStringLiteral("icon_follow_highlighted"));
    EXPECT_EQ(page->followedDoneOrNot(), 1);
}

TEST_F(ExhibitorTest, RefusedFollowAlertsAndKeepsState)
{
    // Not logged in: the back end refuses, the button stays, the detail is asked again.
    KIVExhibitorDetailViewController *page = openBooth();
    ASSERT_NE(page, nullptr);
    page->favBtn()->click();
    // The second detail request shows that the refusal was handled; the flag has to clear as well,
    // or the button would still ignore taps.
    ASSERT_TRUE(waitUntil([&] { return sentTo(QStringLiteral("/app/getExhibitor")).size() == 2 && !page->isFollowRequestOut(); }));
    EXPECT_EQ(page->followedDoneOrNot(), 0);
    EXPECT_EQ(page->favImageName(), QStringLiteral("icon_follow"));
}

TEST_F(ExhibitorTest, HeaderTileAndToolbarOpenTheirScreens)
{
    // What the page hands on, kept by placeholders (the product pages have tests of their own).
    ScreenRegistry::remove(QStringLiteral("KIVProductDetailViewController"));
    // Removed before the page opens them. SetUp registers the screens again for the next test.
    ScreenRegistry::remove(QStringLiteral("KIVEeUserListViewController"));
    KIVExhibitorDetailViewController *page = openBooth();
    ASSERT_NE(page, nullptr);

    // Called directly, so this checks what is handed on and not the tap on the mark.
    page->showExhibitorQrcode();
    PlaceholderViewController *qr = topPlaceholder();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->property("myTitle").toString(), QStringLiteral("展商二维码"));
    EXPECT_EQ(qr->property("tipTitle").toString(), QStringLiteral("扫描二维码，关注此展商"));
    // The exhibitor's id travels under the general key `lId`.
    EXPECT_EQ(qr->property("lId").toInt(), 5001);
    EXPECT_EQ(qr->property("actionId").toInt(), 2);
    nav->popViewController(false);

    // The third tile opens the pager at index 2 with that product.
    page->productClicked(KIVExhibitorDetailViewController::kTileTag + 2);
    PlaceholderViewController *pager = topPlaceholder();
    ASSERT_NE(pager, nullptr);
    // The tag is `kTileTag` plus the tile's index, so tag + 2 is the product at index 2 of
    // `dataArray`.
    EXPECT_EQ(pager->property("productId").toInt(), page->dataArray().at(2).lId);
    EXPECT_EQ(pager->property("productIndex").toInt(), 2);
    EXPECT_EQ(pager->property("ee_id").toInt(), 5001);
    nav->popViewController(false);

    page->toolBarBtn03()->click();
    PlaceholderViewController *staff = topPlaceholder();
    ASSERT_NE(staff, nullptr);
    // The staff list reads `ee_Id` with a capital I, while the product pager above takes `ee_id`.
    // The two keys are not interchangeable.
    EXPECT_EQ(staff->property("ee_Id").toInt(), 5001);
}

TEST_F(ExhibitorTest, BusinessCardOpensCompanyByEnterprise)
{
    // Opened with a company and the user whose card led here, without an exhibitor id or a booth
    // number.
    auto *page = open<KIVExhibitorDetailViewController>(QStringLiteral("KIVExhibitorDetailViewController"),
                                                        {{QStringLiteral("enterprise_id"), 8001}, {QStringLiteral("from_user_id"), 42}});
    ASSERT_NE(page, nullptr);
    // The products load in this case too, although the opener gave no exhibitor id.
    ASSERT_TRUE(waitUntil([&] { return page->exhibitorDetail().has_value() && page->dataArray().size() == 5; }));
    // The company goes out in `p.id2` and the card's user in `p.id3`; `p.id1` is 0 because the
    // exhibitor is not known yet.
    EXPECT_EQ(sentTo(QStringLiteral("/app/getExhibitor")).first(),
              (Fields{{"p.id1", "0"}, {"p.id2", "8001"}, {"p.id3", "42"}, {"p.opt", "0"}}));
    // Neither the opener nor the sample reply gives a booth number, so the label stays empty and
    // the mark is left out.
    EXPECT_EQ(page->boothLabel()->text(), QString());
    EXPECT_EQ(page->qrMark(), nullptr);
}
} // namespace
