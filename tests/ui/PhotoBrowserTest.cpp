// Photo fitting, progress views, photo models, the thumbnail grid and the browser.
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "UiTestSupport.h"
#include "platform/widgets/PhotoAlbum.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/PhotoItemView.h"
#include "ui/RoundProgressViews.h"
#include "ui/SJAvatarBrowser.h"

namespace {

QImage picture(int w, int h, const QColor &colour = Qt::darkCyan)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

TEST(PhotoImageViewTest, FitsPicturesIntoTheScreen)
{
    struct Case
    {
        int w, h;
        QSizeF fitted;
    };
    // Pictures are fitted into 320 x 568 and never enlarged. 2000 x 1000 shrinks by its width to
    // 320 x 160. 600 x 1200 would be 640 high at full width, so its height decides: 568 / 1200
    // gives 284 x 568. 200 x 100 fits already and keeps its size.
    const Case cases[] = {{2000, 1000, {320, 160}}, {300, 400, {300, 400}}, {600, 1200, {284, 568}},
                          {1000, 1100, {320, 352}}, {320, 320, {320, 320}}, {200, 100, {200, 100}}};
    for (const Case &c : cases) {
        PhotoImageView view;
        view.setImage(picture(c.w, c.h));
        EXPECT_EQ(view.calF().size(), c.fitted) << c.w << "x" << c.h;
        // Whatever its size, the picture sits in the middle of the screen: half of 320 and half of
        // 568.
        EXPECT_EQ(view.calF().center(), QPointF(160, 284)) << c.w << "x" << c.h;
    }
    PhotoImageView view;
    view.setImage(picture(2000, 1000));
    // A null image must not wipe the picture already shown, so size and image still belong to the
    // first one.
    view.setImage(QImage()); // ignored
    EXPECT_EQ(view.calF().size(), QSizeF(320, 160));
    EXPECT_EQ(view.image().width(), 2000);
}

class ProgressTest : public ManualClockTest
{
};

TEST_F(ProgressTest, PercentLabelRoundsAndTheIndicatorLeavesAtOne)
{
    EXPECT_EQ(LFRoundProgressView::percentText(0.456f), QStringLiteral("46%"));
    EXPECT_EQ(LFRoundProgressView::percentText(1.0f), QStringLiteral("100%"));
    EXPECT_EQ(LFRoundProgressView::percentText(0.0f), QStringLiteral("0%"));
    LFRoundProgressView ring;
    EXPECT_EQ(ring.percentLabel()->text(), QStringLiteral("0%"));
    ring.setProgress(0.456f);
    // grab() makes the ring paint although it is never shown, and the label is read only after
    // that paint.
    ring.grab();
    EXPECT_EQ(ring.percentLabel()->text(), QStringLiteral("46%"));
    ring.setPercentShow(false);
    EXPECT_TRUE(ring.percentLabel()->isHidden());

    QWidget page;
    QPointer<PBPGView> indicator = new PBPGView(&page);
    indicator->setProgress(0.3f);
    // Below 1.0 the indicator stays however long it waits. Reaching 1.0 starts a delay of 500 ms,
    // checked on both sides by 499 and 1.
    advance(1000);
    EXPECT_TRUE(indicator);
    indicator->setProgress(1.0f);
    advance(499);
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->parentWidget(), &page);
    advance(1);
    // The QPointer clears only when the object is really destroyed, so pending deletions have to
    // run first.
    flushDeletes();
    EXPECT_TRUE(indicator.isNull());
}

// Makes a model with just the given parts. It has no sourceImageView, so the zoom type refuses it
// until a caller sets one.
PhotoModelPtr model(quint64 mid, const QString &address = {}, const QImage &image = {})
{
    auto m = std::make_shared<PhotoModel>();
    m->mid = mid;
    m->image_HD_U = address;
    m->image = image;
    return m;
}

TEST(PhotoModelTest, ListChecksNameTheFirstBadModel)
{
    const QString noMid = QStringLiteral("错误：请为每个相册模型对象传入唯一的mid标识，因为保存图片涉及缓存等需要唯一标识,且不能为0");
    const QString noSource = QStringLiteral("错误：当PhotoBroswerVCTypeZoom == type时，请传入源imageView控件,即需要传photoModel.sourceImageView属性。");
    // An empty list passes this check with no message. PhotoBroswerVC::show() still opens nothing
    // for it.
    EXPECT_EQ(PhotoModel::check({}, PhotoBroswerVCTypeZoom), QString());
    EXPECT_EQ(PhotoModel::check({model(1), model(2), model(0)}, PhotoBroswerVCTypePush), noMid);
    // Model 1 already fails for want of a source view, so its message wins over the zero mid of
    // the second model.
    EXPECT_EQ(PhotoModel::check({model(1), model(0)}, PhotoBroswerVCTypeZoom), noSource);
    EXPECT_EQ(PhotoModel::check({model(1), model(2)}, PhotoBroswerVCTypeModal), QString());
}

TEST(PhotoModelTest, SavedMarkBelongsToThePictureNotItsPosition)
{
    const auto first = model(1, QStringLiteral("http://example.test/p/a.jpg"));
    const auto otherList = model(1, QStringLiteral("http://example.test/p/b.jpg"));
    // It shares the address but not the mid with the first model, and counts as saved. The model
    // before it shares the mid but not the address, and does not.
    const auto sameAgain = model(7, QStringLiteral("http://example.test/p/a.jpg"));
    EXPECT_FALSE(first->read());
    first->save();
    EXPECT_TRUE(first->read());
    EXPECT_FALSE(otherList->read()); // photo 1 of another list is its own picture
    EXPECT_TRUE(sameAgain->read());
    // Without an address the picture's own content identifies it. An equal magenta image under
    // another mid is found as saved, while a yellow one under the same mid is not.
    const auto inMemory = model(1, {}, picture(3, 3, Qt::magenta));
    EXPECT_FALSE(inMemory->read());
    inMemory->save();
    EXPECT_TRUE(model(9, {}, picture(3, 3, Qt::magenta))->read());
    EXPECT_FALSE(model(1, {}, picture(3, 3, Qt::yellow))->read());
}

TEST(PhotoGridTest, ThumbnailsThreeToARowReplacedByANewList)
{
    PhotoCotentView grid;
    grid.resize(300, 300);
    int tapped = -1;
    grid.setClickImageBlock([&](int i) { tapped = i; });
    QVariantList five;
    for (int i = 0; i < 5; ++i)
        five << QVariant::fromValue(picture(50, 50));
    grid.setImages(five);
    // A width of 300 gives three tiles of 100, so index 3 wraps to the start of the second row.
    const QList<QPoint> at{{0, 0}, {100, 0}, {200, 0}, {0, 100}, {100, 100}};
    ASSERT_EQ(grid.thumbnails().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grid.thumbnails().at(i)->geometry(), QRect(at.at(i), QSize(100, 100)));
    QTest::mouseClick(grid.thumbnails().at(4), Qt::LeftButton);
    EXPECT_EQ(tapped, 4);
    // A new list replaces the old thumbnails rather than adding to them: 2 remain, not 7.
    grid.setImages({QVariant::fromValue(picture(9, 9)), QVariant::fromValue(picture(9, 9))});
    EXPECT_EQ(grid.thumbnails().size(), 2);
    // An empty list is ignored, so the two pictures set before it stay.
    grid.setImages({});
    EXPECT_EQ(grid.images().size(), 2);
}

class PhotoBrowserTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        screen = new ViewController;
        window->setRootViewController(screen);
        window->show();
    }
    // n photos with pictures at hand, each opened from a thumbnail on the screen.
    QList<PhotoModelPtr> photos(int n)
    {
        QList<PhotoModelPtr> out;
        for (int i = 0; i < n; ++i) {
            // The mid starts at 1 because 0 is refused. The picture is set directly, so no page
            // has to fetch its address.
            auto m = model(i + 1, QStringLiteral("http://example.test/photo/%1.jpg").arg(i), picture(600, 400));
            auto *thumb = new ImageView(screen);
            thumb->setGeometry(10 + 70 * i, 100, 60, 60);
            thumb->setImage(m->image);
            thumb->show();
            // The zoom type needs this view: the browser opens out of it and shrinks back into it.
            m->sourceImageView = thumb;
            out << m;
        }
        return out;
    }
    PhotoBroswerVC *open(int n, unsigned index)
    {
        const auto list = photos(n);
        // The list is captured by value, so the lambda holds its own share of the models after
        // open() returns.
        return PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, index, [list] { return list; });
    }
    ViewController *screen = nullptr;
};

TEST_F(PhotoBrowserTest, OpensAtTheRequestedPage)
{
    PhotoBroswerVC *browser = open(3, 2);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->parentWidget(), window.get());
    EXPECT_EQ(browser->pageStride(), 340);
    // Pages are counted from 0 and lie 340 apart, so index 2 starts at 680, while the label counts
    // from 1 and reads "3 / 3".
    EXPECT_EQ(browser->scrollView()->horizontalScrollBar()->value(), 2 * 340);
    advance(300);
    EXPECT_EQ(browser->pageLabelText(), QStringLiteral("3 / 3"));
    EXPECT_EQ(browser->visiblePhotoItemViews().keys(), QList<unsigned>{2});
    // At offset 650 the page to the left comes into view, so its item has to exist before the drag
    // ends.
    browser->scrollToOffset(2 * 340 - 30); // a drag to the left prepares page 1
    EXPECT_EQ(browser->visiblePhotoItemViews().keys(), (QList<unsigned>{1, 2}));
    browser->scrollViewDidEndDragging();
    browser->scrollToOffset(2 * 340 + 0); // back; nothing beyond the last page
    EXPECT_FALSE(browser->visiblePhotoItemViews().contains(3));
}

TEST_F(PhotoBrowserTest, BadListsIndexesOrWindowsOpenNothing)
{
    EXPECT_FALSE(PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, 0, [] { return QList<PhotoModelPtr>(); }));
    EXPECT_FALSE(PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, 0, [] { return QList<PhotoModelPtr>{model(1)}; }));
    const auto list = photos(2);
    // The indexes of two photos are 0 and 1, so 2 is just past the end.
    EXPECT_FALSE(PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, 2, [list] { return list; }));
}

TEST_F(PhotoBrowserTest, PagesLeftBehindAreReused)
{
    PhotoBroswerVC *browser = open(5, 1);
    advance(300);
    // Steps of 40 from 340 stop at 660, so the call after the loop is needed to land exactly on
    // page 2 at 680.
    for (int x = 340; x <= 680; x += 40)
        browser->scrollToOffset(x);
    browser->scrollToOffset(680);
    browser->scrollViewDidEndDragging();
    // The page number and the reuse set are checked after both end events, in the order a real
    // swipe sends them.
    browser->scrollViewDidEndDecelerating();
    EXPECT_EQ(browser->page(), 2u);
    EXPECT_EQ(browser->pageLabelText(), QStringLiteral("3 / 5"));
    EXPECT_EQ(browser->visiblePhotoItemViews().keys(), QList<unsigned>{2});
    ASSERT_EQ(browser->reusablePhotoItemViews().size(), 2);
    for (PhotoItemView *v : browser->reusablePhotoItemViews()) {
        // A view waiting for reuse is transparent and back at normal zoom, so the next photo does
        // not inherit the zoom of the last.
        EXPECT_EQ(ViewLook::alpha(v), 0.0);
        EXPECT_EQ(v->zoomScale(), 1.0);
    }
    const int created = browser->pageViewsCreated();
    // This range divides evenly by 40, so the loop itself ends on page 4 at 1360.
    for (int x = 680; x <= 1360; x += 40)
        browser->scrollToOffset(x);
    browser->scrollViewDidEndDragging();
    browser->scrollViewDidEndDecelerating();
    EXPECT_EQ(browser->page(), 4u);
    EXPECT_EQ(browser->pageViewsCreated(), created); // pages 3 and 4 came from the reuse set
}

TEST_F(PhotoBrowserTest, TapsToggleBarsAndDoubleTapsZoom)
{
    PhotoBroswerVC *browser = open(2, 0);
    advance(600);
    PhotoItemView *page = browser->currentItemView();
    ASSERT_TRUE(page);
    page->tapAt(QPoint(160, 284));
    // A single tap takes effect only after 300 ms without a second one: nothing at 299, both bars
    // changed at 300.
    advance(299);
    EXPECT_EQ(browser->topBarTag(), 0); // waits for a possible second tap
    advance(1);
    EXPECT_EQ(browser->topBarTag(), 1);
    EXPECT_EQ(page->bottomTag(), 1);
    // The clock stands still between these two taps, so they count as a double tap.
    page->tapAt(QPoint(160, 284));
    page->tapAt(QPoint(160, 284));
    advance(300);
    EXPECT_EQ(page->zoomScale(), PhotoItemView::kMaxZoom);
    EXPECT_EQ(browser->topBarTag(), 1); // a double tap is no single tap
    page->tapAt(QPoint(160, 284));
    page->tapAt(QPoint(160, 284));
    advance(300);
    EXPECT_EQ(page->zoomScale(), 1.0);
    // Called directly, the toggle acts at once. The browser's top bar and the page's bottom bar
    // must change together.
    browser->singleTap();
    EXPECT_EQ(browser->topBarTag(), 0);
    EXPECT_EQ(page->bottomTag(), 0);
}

TEST_F(PhotoBrowserTest, SavingTwiceReportsTheSecondAsAlreadySaved)
{
    auto album = std::make_shared<RecordingPhotoAlbum>();
    PhotoAlbums::install(album);
    PhotoBroswerVC *browser = open(2, 1);
    advance(600);
    // Reads the newest hint in the browser, or an empty text when none is up.
    auto hintText = [&] {
        const auto huds = ProgressHud::hudsIn(browser);
        return huds.isEmpty() ? QString() : huds.last()->labelText();
    };
    browser->rightBtnClick();
    EXPECT_EQ(album->saved.size(), 1);
    advance(500);
    EXPECT_EQ(hintText(), QStringLiteral("保存成功"));
    advance(1500);
    browser->rightBtnClick();
    // The second press answers from the saved mark, so its hint is there at once and the album
    // still holds one picture.
    EXPECT_EQ(hintText(), QStringLiteral("图片已存"));
    EXPECT_EQ(album->saved.size(), 1);
    // The installed album outlasts this test's browser, so it is taken out for the tests that
    // follow.
    PhotoAlbums::install(nullptr);
}

TEST_F(PhotoBrowserTest, ClosingShrinksIntoTheThumbnailAndGoes)
{
    const auto list = photos(2);
    QPointer<PhotoBroswerVC> browser = PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, 1, [list] { return list; });
    // During the opening zoom the thumbnail is hidden, so the photo does not appear twice. It
    // returns once the animation is over.
    EXPECT_TRUE(list.at(1)->sourceImageView->isHidden());
    advance(600);
    EXPECT_FALSE(list.at(1)->sourceImageView->isHidden());
    browser->leftBtnClick();
    // Closing takes 500 ms: the browser is still visible at 499 and destroyed after the last one.
    advance(499);
    EXPECT_TRUE(browser && browser->isVisible());
    advance(1);
    flushDeletes();
    EXPECT_TRUE(browser.isNull());
    EXPECT_FALSE(list.at(1)->sourceImageView->isHidden());
}

TEST_F(PhotoBrowserTest, AvatarViewerOpensFullWidthAndClosesOnATap)
{
    auto *avatar = new ImageView(screen);
    avatar->setGeometry(20, 80, 60, 60);
    avatar->setImage(picture(200, 100));
    avatar->show();
    SJAvatarBrowser::showImage(avatar);
    QWidget *overlay = SJAvatarBrowser::openOverlay();
    ASSERT_TRUE(overlay);
    auto *big = overlay->findChild<ImageView *>();
    EXPECT_EQ(big->geometry(), QRect(20, 80, 60, 60));
    advance(300);
    // Unlike the photo browser, this viewer enlarges: 200 x 100 grows to the full width as 320 x
    // 160, centred at y = 204.
    EXPECT_EQ(big->geometry(), QRect(0, (568 - 160) / 2, 320, 160));
    EXPECT_EQ(ViewLook::alpha(overlay), 1.0);
    QPointer<QWidget> watch(overlay);
    QTest::mouseClick(overlay, Qt::LeftButton);
    advance(300);
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(SJAvatarBrowser::openOverlay());
}

} // namespace
