// The billboard carousel, its taps and the reward pop-up.
#include "ExhibitionHomeTestSupport.h"

#include <QPushButton>

#include <algorithm>

#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"

namespace {
// The array itself is the reply's data, so passing an empty one stands for a successful answer
// that simply holds no billboards.
BackendReply billboards(const QJsonArray &list)
{
    return BackendReply::ok(list);
}

// page_id picks the kind of target a tap leads to, and the nested "o" object carries the arguments
// for that target. The picture path is built from the id, so id 3 gives pic/bb/3.png and a test
// can tell from a picture address which billboard it belongs to.
QJsonObject billboard(int id, int pageId, const QJsonObject &o)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("page_id"), pageId},
            {QStringLiteral("pic"), QStringLiteral("pic/bb/%1.png").arg(id)}, {QStringLiteral("o"), o}};
}
} // namespace

TEST_F(ExhibitionHomeTest, CarouselLoopsThroughItsPicturesEverySixSeconds)
{
    // Registered before openHome(), because the page asks for its billboards while it opens and
    // the helper waits for exactly one such request.
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, [](SampleBackend &, const BackendRequest &) {
        return billboards({billboard(1, 2, {}), billboard(2, 4, {}), billboard(3, 6, {})});
    });
    openHome();
    PictureCarousel *carousel = home->scrollView();
    const int W = PhoneScreen::width();
    const QString base = backend.baseUrl();

    // Copy of the third, the three, copy of the first; opening on the first.
    QStringList shown;
    for (ImageView *view : carousel->imageViews())
        shown << view->loadingUrl();
    // Three pictures need five views: slots 0 to 4 show 3, 1, 2, 3, 1.
    EXPECT_EQ(shown, (QStringList{base + "pic/bb/3.png", base + "pic/bb/1.png", base + "pic/bb/2.png",
                                  base + "pic/bb/3.png", base + "pic/bb/1.png"}));
    // Slot 0 is the copy of the third picture, so the real first one rests at one screen width. In
    // general a picture's page number is its offset divided by W, less one.
    EXPECT_EQ(carousel->contentOffset(), W);
    EXPECT_EQ(home->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(home->pageControl()->currentPage(), 0);

    // Stopping 10 ms short of the first tick puts each later sample just before a tick too. A
    // slide then has nearly a whole interval to finish, and each turn of the loop below sees one
    // step.
    advance(5990);
    EXPECT_EQ(home->pageControl()->currentPage(), 0);
    QList<int> pages;
    for (int i = 0; i < 4; ++i) {
        advance(6000);
        pages << home->pageControl()->currentPage();
        // Page 2 rests at 3 * W. The step after it has to end at W with page 0, not at 4 * W where
        // the copy of the first picture lies.
        EXPECT_EQ(carousel->contentOffset(), (pages.last() + 1) * W) << "never shows a copy";
    }
    // Four steps go one past the wrap, which shows that the carousel carries on from the real
    // first picture.
    EXPECT_EQ(pages, (QList<int>{1, 2, 0, 1}));
}

TEST_F(ExhibitionHomeTest, SwipingOntoACopyJumpsToThePictureItCopies)
{
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, [](SampleBackend &, const BackendRequest &) {
        return billboards({billboard(1, 2, {}), billboard(2, 4, {}), billboard(3, 6, {})});
    });
    openHome();
    PictureCarousel *carousel = home->scrollView();
    const int W = PhoneScreen::width();

    // From the first picture at W a step back lands on offset 0, the copy of the third.
    carousel->swipe(-1);
    // 300 ms lets the swipe finish yet stays far below the six-second interval, so the timer has
    // no part in the result.
    advance(300);
    EXPECT_EQ(carousel->contentOffset(), 3 * W) << "back from the first rests on the real third";
    EXPECT_EQ(home->pageControl()->currentPage(), 2);

    // From 3 * W a step forward lands on 4 * W, the copy of the first picture, and the carousel
    // has to settle at W.
    carousel->swipe(1);
    advance(300);
    EXPECT_EQ(carousel->contentOffset(), W) << "on from the third rests on the real first";
    EXPECT_EQ(home->pageControl()->currentPage(), 0);
}

TEST_F(ExhibitionHomeTest, NoBillboardsMeansNoCarouselAndNothingToTap)
{
    backend.registerAction(QStringLiteral("/app/listBillboard"), false,
                           [](SampleBackend &, const BackendRequest &) { return billboards({}); });
    // With true, openHome() would wait for a billboard array that is not empty, which this reply
    // can't produce.
    openHome(false);
    ASSERT_TRUE(waitUntil([&] { return backend.requestCount(QStringLiteral("/app/listBillboard")) == 1; }));
    // The count shows that the request arrived, not that its answer was handled; this pass lets
    // events already waiting reach the page.
    QCoreApplication::processEvents();
    EXPECT_EQ(home->scrollView()->pictureCount(), 0);
    EXPECT_TRUE(home->scrollView()->imageViews().isEmpty());
    EXPECT_FALSE(home->pageControl()->isVisible());
    advance(13000); // the timer keeps firing over the empty carousel
    // There is no picture to tap, so the handler is called directly with an index that the empty
    // list doesn't have.
    home->onClickImage(0);
    EXPECT_EQ(backend.requestCount(QStringLiteral("/app/bb")), 0);
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(ExhibitionHomeTest, ATappedBillboardIsReportedThenOpensItsTarget)
{
    // One billboard for each kind of target, plus one without arguments. Their ids come as text
    // ("105") and as numbers (5001), and both forms have to work.
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, [](SampleBackend &, const BackendRequest &) {
        return billboards({billboard(11, 1, {{QStringLiteral("exh_id"), QStringLiteral("105")}}),
                           billboard(12, 3, {{QStringLiteral("ee_id"), 5001}}),
                           billboard(13, 5, {{QStringLiteral("id"), 7001}}),
                           billboard(14, 0, {{QStringLiteral("url"), QStringLiteral("https://example.org/a")}}),
                           billboard(15, 7, {{QStringLiteral("act_id"), QStringLiteral("31")}, {QStringLiteral("pop"), 0}}),
                           billboard(16, 4, {})});
    });
    QList<QString> reported;
    // Collects the reported ids and refuses only 16, so the single alert expected at the end
    // belongs to that billboard.
    backend.registerAction(QStringLiteral("/app/bb"), false, [&reported](SampleBackend &, const BackendRequest &request) {
        reported << request.field(QStringLiteral("p.id"));
        return request.field(QStringLiteral("p.id")) == QLatin1String("16") ? BackendReply::error(3, QStringLiteral("广告已下线"))
                                                                           : BackendReply::ok();
    });
    openHome();
    // Billboard 15 is the lottery one here and its "pop" is 0: no pop-up is built and 0 is saved.
    EXPECT_EQ(home->rewardPopup(), nullptr);
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("rewardPopFlag")).toInt(), 0);

    struct Case
    {
        // Position in the billboard list, not the id: index 4 is billboard 15. Indexes 3 and 5
        // push no screen and are therefore tapped after the loop.
        int index;
        const char *screen;
        const char *property;
        QVariant value;
    };
    // The base address ends in "/", so the expected address has a double slash before "app";
    // act_id 31 becomes p.id.
    const QString lottery = backend.baseUrl() + QStringLiteral("/app/getPointCard?p.id=31");
    const Case cases[] = {
        {0, "KIVSceneViewController", "exhibitionId", 105},
        {1, "KIVExhibitorDetailViewController", "ee_id", 5001},
        {2, "KIVProductDetailWithoutActionViewController", "productId", 7001},
        {4, "KIVWebViewController", "url", lottery},
    };
    for (const Case &c : cases) {
        home->scrollView()->tapPicture(c.index);
        PlaceholderViewController *screen = topPlaceholder();
        ASSERT_NE(screen, nullptr) << c.screen;
        EXPECT_EQ(screen->screenName(), QLatin1String(c.screen));
        EXPECT_EQ(screen->property(QLatin1String(c.property)), c.value) << c.screen;
        // Popped without animation, so the next tap starts from the home page again.
        nav->popViewController(false);
    }
    EXPECT_EQ(home->billboardDataArray().at(4).page_id, 7);

    // A web billboard goes to the external opener, which the fixture replaced with one that
    // records the address.
    home->scrollView()->tapPicture(3);
    EXPECT_EQ(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))}));
    home->scrollView()->tapPicture(5);
    EXPECT_EQ(nav->topViewController(), home) << "a billboard without target opens nothing";

    // The taps don't wait for their answers. The alert follows the refused report, so both
    // conditions are needed before the lists are compared.
    ASSERT_TRUE(waitUntil([&] { return reported.size() == 6 && !alerts->messages().isEmpty(); }));
    // Each tap is its own request; they may reach the back end in any order.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (QList<QString>{"11", "12", "13", "14", "15", "16"}));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("广告已下线")});
}

TEST_F(ExhibitionHomeTest, RewardPopupOpensTheLotteryPages)
{
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, [](SampleBackend &, const BackendRequest &) {
        // Two lottery billboards around an ordinary one: 21 asks for the pop-up and brings its
        // picture, while 23 comes later with "pop" 0 and no picture.
        return billboards({billboard(21, 7, {{QStringLiteral("act_id"), 8}, {QStringLiteral("pop"), 1}, {QStringLiteral("pic"), QStringLiteral("pic/reward/1.png")}}),
                           billboard(22, 1, {{QStringLiteral("exh_id"), 101}}),
                           billboard(23, 7, {{QStringLiteral("act_id"), QStringLiteral("9")}, {QStringLiteral("pop"), 0}})});
    });
    openHome();
    // The last lottery billboard's "pop" is what stays saved.
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("rewardPopFlag")).toInt(), 0);
    // Billboard 21 is enough to bring up the pop-up, even though 23 leaves the saved flag at 0.
    KIVRewardRelationViewController *popup = home->rewardPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->pictureButton()->loadingUrl(), backend.baseUrl() + QStringLiteral("pic/reward/1.png"));

    popup->rewardBtnClicked();
    QCoreApplication::processEvents();
    // Bottom to top: the home page, the page for act_id 8, the page for act_id 9. The ordinary
    // billboard 22 adds none.
    const QList<ViewController *> stack = nav->viewControllers();
    ASSERT_EQ(stack.size(), 3) << "one lottery page per lottery billboard";
    const QString base = backend.baseUrl();
    EXPECT_EQ(dynamic_cast<PlaceholderViewController *>(stack.at(1))->property(QStringLiteral("url")).toString(),
              base + QStringLiteral("/app/getPointCard?p.id=8"));
    EXPECT_EQ(dynamic_cast<PlaceholderViewController *>(stack.at(2))->property(QStringLiteral("url")).toString(),
              base + QStringLiteral("/app/getPointCard?p.id=9"));
    EXPECT_EQ(stack.at(2)->title(), QStringLiteral("抽奖活动"));
}

TEST_F(ExhibitionHomeTest, ClosingThePopupOpensNothing)
{
    openHome(); // the sample back end's lottery billboard asks for the pop-up
    ASSERT_TRUE(waitUntil([&] { return home->rewardPopup() != nullptr; }));
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("rewardPopFlag")).toInt(), 1);
    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // pop-up is gone.
    QPointer<KIVRewardRelationViewController> popup = home->rewardPopup();
    popup->closeButton()->click();
    EXPECT_FALSE(popup->isVisible());
    // Closing hides the pop-up at once but leaves its deletion to a posted event, which is
    // delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(ExhibitionHomeTest, TheCarouselTimerEndsWithItsPage)
{
    openHome();
    QPointer<KIVExhibitionFirstViewController> page = home;
    EXPECT_EQ(home->activeScreenTimerCount(), 1);
    // Taken while the page lives. Other timers may end together with the window, so the later
    // check asks for at least one fewer, not exactly one.
    const int running = clock->activeCount();
    // Destroys the window with the page in it. From here on home and nav point to nothing usable,
    // and only the QPointer may be asked.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    EXPECT_LE(clock->activeCount(), running - 1);
    advance(6000); // nothing left to fire into a deleted page
}
