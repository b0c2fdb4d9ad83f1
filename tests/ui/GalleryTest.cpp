// Renders every component to <build>/gallery/*.png so a person can look at them.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "UiTestSupport.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TabBarController.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "ui/BHBPopView.h"
#include "ui/JEDropDownMenu.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/RoundProgressViews.h"
#include "ui/SJAvatarBrowser.h"
#include "ui/ZBWaterView.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/PlaceholderTextViews.h"
#include "ui/SegmentView.h"
#include "ui/SmallViews.h"
#include "ui/XXTabBarView.h"

namespace {

// Builds the widgets with sample data, draws them off the screen and saves one PNG for each scene.
// The only checks are in the helper that saves: a test fails when a picture is empty or cannot be
// written, not when it looks wrong. Each test puts a fresh screen into the window, fills it from
// small data sources, moves the clock until the animations have settled and then takes the shot.
// Several scenes can share one window, so an overlay has to be gone before the next scene is shot.
QString galleryDir()
{
    // Relative to the test program and not to the working directory, so the pictures land in the
    // same place wherever the program is started.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    // Succeeds as well when the folder is already there, so it can run for each picture.
    QDir().mkpath(dir);
    return dir;
}

// The assertions leave only this helper, so after a failed picture the calling test goes on with
// its next scene. A picture with the same name is overwritten.
void shoot(QWidget *w, const QString &name)
{
    const QString path = galleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    // Draws the widget with its children into a pixmap, which works even for a widget that was
    // never shown.
    const QPixmap shot = w->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

// Contacts by index letter, with a cell style per section.
class Contacts : public TableViewDataSource, public TableViewDelegate
{
public:
    // Serves as section titles and as the index at the side, so the two cannot drift apart.
    QStringList letters{"A", "B", "C", "Z"};
    int numberOfSections(TableView *) override { return int(letters.size()); }
    int numberOfRows(TableView *, int) override { return 3; }
    QString titleForHeader(TableView *, int s) override { return letters.at(s); }
    QStringList sectionIndexTitles(TableView *) override { return letters; }
    TableViewCell *cellForRow(TableView *t, const IndexPath &ip) override
    {
        // One name per section, in the order of the letters. The row is added from 1, so section
        // 3, row 2 reads "张三3".
        static const QStringList names{"安娜", "白云", "陈晨", "张三"};
        // Gives nothing until a cell can be reused. The texts and the image are set after this for
        // old and new cells alike, because a reused cell still shows its former row.
        TableViewCell *cell = t->dequeueReusableCell(QStringLiteral("c"));
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("c"));
        cell->textLabel()->setText(names.value(ip.section) + QString::number(ip.row + 1));
        cell->detailTextLabel()->setText(QStringLiteral("上海国际会展中心 · 展商"));
        cell->imageView()->setImage(Resources::image(QStringLiteral("placeholder_image")));
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    double heightForRow(TableView *, const IndexPath &) override { return 56; }
    // The delete button is asked for on a row below, so rows must be editable.
    bool canEditRow(TableView *, const IndexPath &) override { return true; }
};

class Settings : public TableViewDataSource
{
public:
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int s) override { return s == 0 ? 3 : 2; }
    QString titleForHeader(TableView *, int s) override { return s == 0 ? QStringLiteral("行业") : QStringLiteral("地区"); }
    TableViewCell *cellForRow(TableView *, const IndexPath &ip) override
    {
        // Both sections in one flat list: section 1, row 1 is entry 1 * 3 + 1 = 4. The 3 is the
        // row count of section 0, so the two must change together.
        static const QStringList rows{"机械制造", "电子信息", "医疗器械", "北京", "上海"};
        auto *cell = new KIVCheckTableViewCell;
        cell->textLabel()->setText(rows.at(ip.section * 3 + ip.row));
        // The second row of each section is ticked, so the picture shows both states in each
        // group.
        cell->setChecked(ip.row == 1);
        return cell;
    }
};

class GalleryTest : public WindowTest
{
protected:
    // A navigation stack with one screen titled as given.
    ViewController *screenInNavigation(const QString &title)
    {
        auto *screen = new ViewController;
        screen->setTitle(title);
        // Replaces the screen of the scene before. Shoot that one first, and add the widgets of
        // the new scene to the screen returned here.
        window->setRootViewController(new NavigationController(screen));
        window->show();
        return screen;
    }
};

TEST_F(GalleryTest, ListsNavigationAndTabs)
{
    ViewController *screen = screenInNavigation(QStringLiteral("通讯录"));
    screen->setRightBarButtonItem({QStringLiteral("添加"), {}, {}, {}});
    Contacts contacts;
    auto *table = new TableView(TableView::Style::Plain, screen);
    table->setGeometry(screen->rect());
    table->setDataSource(&contacts);
    table->setDelegate(&contacts);
    // The callbacks do nothing, so a refresh once begun stays on until endRefreshing(), long
    // enough for its picture.
    table->addRefreshHeader([] {});
    table->addLoadMoreFooter([] {});
    table->show();
    table->beginRefreshing();
    table->reloadData();
    shoot(window.get(), QStringLiteral("list_refreshing"));
    table->endRefreshing();
    // Goes to the end of the list, where the footer is.
    table->setContentOffset(table->contentHeight());
    // Section 3, row 2 is the very last row, so it is in view after the scroll above.
    table->showDeleteConfirmation({3, 2});
    shoot(window.get(), QStringLiteral("list_load_more_and_delete"));

    Settings settings;
    ViewController *grouped = screenInNavigation(QStringLiteral("快速筛选"));
    auto *gt = new TableView(TableView::Style::Grouped, grouped);
    gt->setGeometry(grouped->rect());
    gt->setDataSource(&settings);
    gt->show();
    gt->reloadData();
    shoot(window.get(), QStringLiteral("grouped_check_cells"));

    // The custom bar sits inside the controller's own tab bar, which stays the owner of the items
    // that the custom buttons show.
    auto *tabs = new TabBarController;
    QStringList titles{"找", "消息", "通讯录", "我"};
    auto *bar = new XXTabBarView(tabs->tabBar());
    bar->resize(320, 49);
    // Not in tab order: the second tab uses icon 03 and the third 02.
    const QStringList icons{"01", "03", "02", "04"};
    for (int i = 0; i < 4; ++i) {
        auto *vc = new ViewController;
        vc->setTitle(titles.at(i));
        tabs->addChildViewController(vc);
        // Both images are set on the item before the custom bar makes its button from it.
        vc->tabBarItem()->setImage(Resources::image(QStringLiteral("icon_tabbar_%1").arg(icons.at(i))));
        vc->tabBarItem()->setSelectedImage(Resources::image(QStringLiteral("icon_tabbar_hl_%1").arg(icons.at(i))));
        bar->addTabBarButtonWithItem(vc->tabBarItem());
    }
    // Hides the built-in buttons, which would otherwise lie in the same bar as the custom ones.
    tabs->setTabButtonsHidden(true);
    // Set after the buttons were made, so the picture also shows whether a button follows later
    // changes of its item. One badge is short and one is wide.
    tabs->viewControllers().at(1)->tabBarItem()->setBadgeValue(QStringLiteral("3"));
    tabs->viewControllers().at(2)->tabBarItem()->setBadgeValue(QStringLiteral("99+"));
    auto *root = new NavigationController(tabs);
    tabs->setTitle(QStringLiteral("展会"));
    window->setRootViewController(root);
    shoot(window.get(), QStringLiteral("tab_bar"));
}

TEST_F(GalleryTest, HintsAlertsAndSheets)
{
    ViewController *screen = screenInNavigation(QStringLiteral("设置"));
    screen->showHudInView(screen, QStringLiteral("正在加载..."));
    // Lets the spinner finish appearing; shot at once it could be half faded in.
    advance(400);
    shoot(window.get(), QStringLiteral("hud_spinner"));
    screen->hideHud();
    // The spinner must be gone before the toast comes, or both would be in the next picture.
    advance(400);
    screen->showHint(QStringLiteral("网络错误,请检查您的网络是否设置正确"));
    advance(400);
    shoot(window.get(), QStringLiteral("toast"));
    // Long enough for the toast to run out before the success message takes its place.
    advance(3000);
    ProgressHud::showSuccess(QStringLiteral("保存成功"), window.get());
    advance(300);
    shoot(window.get(), QStringLiteral("hud_success"));
    advance(2000);

    WidgetAlertPresenter alerts;
    AlertRequest request;
    request.title = QStringLiteral("修改群名称");
    request.message = QStringLiteral("请输入新的群名称");
    request.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
    request.textFieldPlaceholders = {QStringLiteral("群名称")};
    alerts.present(request);
    shoot(window.get(), QStringLiteral("alert_with_field"));
    // Closes the alert by its first button, so that it does not cover the action sheet in the next
    // picture. first() needs an open alert, which present() has just made.
    WidgetAlertPresenter::tapButton(WidgetAlertPresenter::openAlerts(window.get()).first(), 0);

    WidgetActionSheetPresenter sheets;
    ActionSheetRequest sheet;
    sheet.title = QStringLiteral("更换头像");
    sheet.destructiveTitle = QStringLiteral("删除");
    sheet.otherTitles = {QStringLiteral("拍照"), QStringLiteral("从相册选择")};
    sheet.cancelTitle = QStringLiteral("取消");
    sheets.present(sheet);
    shoot(window.get(), QStringLiteral("action_sheet"));
}

TEST_F(GalleryTest, ComposePopupOverTheTabs)
{
    ViewController *screen = screenInNavigation(QStringLiteral("展会"));
    // Gives the pop-up something to lie over, so its effect on the background can be judged.
    auto *label = new QLabel(QStringLiteral("2026 上海国际工业博览会\n国家会展中心 · 5月20日至23日"), screen);
    label->setGeometry(20, 40, 280, 80);
    label->setStyleSheet(QStringLiteral("font-size: 18px; color: #333;"));
    label->show();
    // Shown on the root, which is the navigation controller, so it covers the navigation bar too
    // and not just the screen below it.
    BHBPopView::showToView(window->rootViewController(),
                           {BHBItem::initWithTitle(QStringLiteral("交换名片"), QStringLiteral("icon_main_popview_01")),
                            BHBItem::initWithTitle(QStringLiteral("行业热点"), QStringLiteral("icon_main_popview_02")),
                            BHBItem::initWithTitle(QStringLiteral("企业论坛"), QStringLiteral("icon_main_popview_03"))},
                           {});
    // The third button lands after 410 ms, so all three are at rest by now.
    advance(600);
    shoot(window.get(), QStringLiteral("compose_popup"));
}

TEST_F(GalleryTest, SegmentSearchAndSmallViews)
{
    ViewController *screen = screenInNavigation(QStringLiteral("我的论坛"));
    auto *segment = new SegmentView(screen);
    segment->setGeometry(0, 0, 320, 40);
    auto *pages = new ScrollPageView(screen);
    pages->setGeometry(0, 40, 320, 200);
    // Collected first and handed over in one call, in the same order as the segment titles below:
    // page i belongs to title i.
    QList<QWidget *> pageViews;
    for (const char *text : {"我的帖子", "我的回复", "回复我的"}) {
        auto *page = new QLabel(QString::fromUtf8(text));
        page->setAlignment(Qt::AlignCenter);
        pageViews << page;
    }
    pages->setPages(pageViews);
    pages->setSegment(segment);
    segment->setTitles({QStringLiteral("我的帖子"), QStringLiteral("我的回复"), QStringLiteral("回复我的")});
    // The pages were given the segment above; this is the other direction, from the segment to the
    // pages. It is set before an index is selected, so that a change from there on can reach the
    // pages.
    segment->setSegmentChanged([pages](qint64 i) { pages->setCurrentPage(i); });
    segment->setSelectedIndex(1);
    segment->show();
    pages->show();
    // Lets the slide to the middle page finish.
    advance(400);

    // Two footers, one under the other, show the "no more" and the loading state in a single
    // picture.
    auto *footer = new GettingMoreFooterView(screen);
    footer->setGeometry(0, 240, 320, 40);
    footer->setState(GettingMoreFooterView::GettingMoreFooterViewStateNoMore);
    footer->show();
    auto *loading = new GettingMoreFooterView(screen);
    loading->setGeometry(0, 280, 320, 40);
    loading->setState(GettingMoreFooterView::GettingMoreFooterViewStateLoading);
    loading->show();
    auto *counter = new KIVImageAndTitleView(QRect(20, 330, 120, 20), screen);
    counter->opImageView()->setImage(Resources::image(QStringLiteral("icon_root_search")));
    counter->titleLabel()->setText(QStringLiteral("阅读 128"));
    counter->show();
    auto *grid = new KIVGridBtn(QRect(160, 320, 100, 150), screen);
    grid->opImageView()->setImage(Resources::image(QStringLiteral("icon_main_popview_02")));
    grid->titleLabel()->setText(QStringLiteral("展会"));
    grid->show();
    auto *titled = new KIVImageTitledBtn(QRect(20, 370, 100, 100), screen);
    titled->opImageView()->setImage(Resources::image(QStringLiteral("icon_main_popview_01")));
    titled->titleLabel()->setText(QStringLiteral("名片"));
    titled->show();
    shoot(window.get(), QStringLiteral("segment_footer_small_views"));

    ViewController *searchScreen = screenInNavigation(QStringLiteral("搜索"));
    auto *bar = new IMSearchBar(searchScreen);
    bar->setGeometry(0, 0, 320, 44);
    bar->setPlaceholder(QStringLiteral("搜索联系人"));
    bar->setText(QStringLiteral("张"));
    bar->setStyleSheet(QStringLiteral("background: #e6e6ea;"));
    bar->show();
    // A local object that the cell callback below refers to, so it has to live until the search
    // picture is taken.
    IMSearchDisplayController search(bar, searchScreen);
    // Returns a reference, so this fills the search's own list. It is filled before the search
    // becomes active, as the results are drawn from it.
    search.resultsSource() = {QStringLiteral("张三"), QStringLiteral("张伟"), QStringLiteral("张小龙")};
    // Reads the list anew for each row, so the cells match whatever results are set at that time.
    search.setCellForRowAtIndexPathCompletion([&search](TableView *, const IndexPath &ip) {
        auto *cell = new TableViewCell;
        cell->textLabel()->setText(search.resultsSource().at(ip.row).toString());
        return cell;
    });
    search.setActive(true);
    shoot(window.get(), QStringLiteral("search_results"));

    ViewController *editor = screenInNavigation(QStringLiteral("发帖"));
    auto *post = new KIVPlaceHolderTextView(editor);
    post->setGeometry(10, 10, 300, 120);
    post->setPlaceholder(QStringLiteral("说点什么吧..."));
    post->show();
    auto *intro = new IMTextView(editor);
    intro->setGeometry(10, 140, 300, 80);
    intro->setPlaceholder(QStringLiteral("群组简介"));
    intro->show();
    // The two views above stay empty and show their placeholders. This one has text as well, so
    // the picture shows that the placeholder gives way to it.
    auto *typed = new KIVPlaceHolderTextView(editor);
    typed->setGeometry(10, 230, 300, 80);
    typed->setPlaceholder(QStringLiteral("说点什么吧..."));
    typed->setText(QStringLiteral("展会现场人很多,推荐早上九点前入场。"));
    typed->show();
    shoot(window.get(), QStringLiteral("text_views"));
}

// A drawn photo: a sky, a hall and a caption, so the pages look like pictures.
QImage scenery(int w, int h, const QColor &sky)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // A new QImage holds undefined pixels, so the whole area is painted before anything else.
    p.fillRect(img.rect(), sky);
    p.fillRect(QRect(0, h * 2 / 3, w, h / 3), QColor(90, 90, 100));
    p.setBrush(QColor(240, 240, 245));
    // Three fifths of the width, centred, and standing on the ground: at 600 by 400 it starts at
    // (120, 133), is 360 wide and ends at y 266, where the ground begins.
    p.drawRect(QRect(w / 5, h / 3, w * 3 / 5, h / 3));
    QFont f;
    // Grows with the picture, 40 pixels at a height of 400. The height must be at least 10, as Qt
    // takes no font size of 0.
    f.setPixelSize(h / 10);
    p.setFont(f);
    p.setPen(Qt::white);
    // The caption names the size in pixels, so scaling and cropping can be judged in the gallery.
    p.drawText(QRect(0, h * 2 / 3, w, h / 3), Qt::AlignCenter, QStringLiteral("展馆 %1×%2").arg(w).arg(h));
    return img;
}

class Wall : public ZBWaterViewDatasource
{
public:
    int numberOfFlowViewInWaterView(ZBWaterView *) override { return 14; }
    CustomWaterInfo infoOfWaterView(ZBWaterView *) override { return {10, 0, 10, 10, 20, 10, 2}; }
    // Uneven but repeatable heights from 100 to 189: 100, 137, 174, then 121 for item 3, since 111
    // % 90 is 21. It depends only on the index, so the layout and the cell below get the same
    // answer.
    double heightOfFlowViewAtIndex(ZBWaterView *, int i) override { return 100 + (i * 37) % 90; }
    ZBFlowView *flowViewAtIndex(ZBWaterView *w, int i) override
    {
        // The image and the label are made only for a new cell. Their object names are how a
        // reused cell finds them again further down.
        ZBFlowView *cell = w->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
        if (!cell) {
            cell = new ZBFlowView;
            cell->reuseIdentifier = QStringLiteral("cell");
            auto *image = new ImageView(cell);
            image->setObjectName(QStringLiteral("image"));
            image->setContentMode(ImageView::ContentMode::ScaleAspectFill);
            auto *label = new QLabel(cell);
            label->setObjectName(QStringLiteral("label"));
            label->setStyleSheet(QStringLiteral("color: #333; font-size: 13px;"));
        }
        cell->index = i;
        const double h = heightOfFlowViewAtIndex(w, i);
        auto *image = cell->findChild<ImageView *>(QStringLiteral("image"));
        // Leaves a strip of 22 at the bottom for the label: item 0 is 100 high, so its image takes
        // 78 and the label starts at y 78.
        image->setGeometry(0, 0, int(w->columnWidth()), int(h) - 22);
        // The hue moves on by 40 degrees per item, so neighbours differ; after nine items it
        // starts again, and item 9 looks like item 0.
        image->setImage(scenery(280, 200, QColor::fromHsv((i * 40) % 360, 90, 230)));
        auto *label = cell->findChild<QLabel *>(QStringLiteral("label"));
        label->setGeometry(2, int(h) - 22, int(w->columnWidth()), 22);
        label->setText(QStringLiteral("产品 %1 · 数控机床").arg(i + 1));
        return cell;
    }
};

// Has no delegate part: the picture needs an open menu, not a choice reported back.
class Regions : public DropDownMenuDataSouce
{
public:
    int numberOfRowDropDownMenu(JEDropDownMenu *) override { return 3; }
    // at() takes only 0 to 2 here, so this list must be as long as the tab count above.
    QString titleAtIndex(JEDropDownMenu *, int t) override { return QStringList{"地区", "行业", "时间"}.at(t); }
    int leftRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &) override { return 4; }
    QString leftTitleAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        return QStringList{"北京", "上海", "广东", "浙江"}.value(m.leftIndex);
    }
    // Never 0, so each left row leads on to a right list.
    int rightRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &) override { return 3; }
    std::optional<QString> rightTitleAtIndex(JEDropDownMenu *, const JEIndexModel &m) override
    {
        return QStringList{"全部", "市区", "郊县"}.value(m.rightIndex);
    }
    int segmentedForTitleIndex(int) override { return 2; }
    QString segmentedTitleIndex(int, int s) override { return s == 0 ? QStringLiteral("国内") : QStringLiteral("国外"); }
};

TEST_F(GalleryTest, DropDownMenu)
{
    ViewController *screen = screenInNavigation(QStringLiteral("筛选"));
    Regions regions;
    auto *menu = new JEDropDownMenu(screen);
    menu->setGeometry(0, 0, 320, 40);
    menu->setDataSouce(&regions);
    menu->show();
    menu->reloadData();
    menu->titleCilck(0);
    // Row 1 has right rows, so the menu stays open and both lists are in the picture.
    menu->chooseLeftRow(1);
    advance(300);
    shoot(window.get(), QStringLiteral("drop_down_menu"));
}

TEST_F(GalleryTest, PhotoBrowserProgressWaterfallAndAvatar)
{
    ViewController *screen = screenInNavigation(QStringLiteral("产品详情"));
    QList<PhotoModelPtr> models;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<PhotoModel>();
        m->mid = quint64(i + 1);
        // Widths of 600, 800 and 1000 at the same height, so the browser has to fit three
        // different shapes.
        m->image = scenery(600 + 200 * i, 400, QColor(120, 170, 230));
        m->title = QStringLiteral("展台照片 %1").arg(i + 1);
        m->desc = QStringLiteral("国家会展中心 5.1 号馆,智能制造展区");
        auto *thumb = new ImageView(screen);
        thumb->setGeometry(10 + 100 * i, 20, 90, 90);
        thumb->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        thumb->setImage(m->image);
        thumb->show();
        // Ties the photo to its thumbnail, which must stay on the screen while the browser is
        // open.
        m->sourceImageView = thumb;
        models << m;
    }
    shoot(window.get(), QStringLiteral("photo_thumbnails"));
    // Opens at index 1, the middle photo, which has a neighbour on both sides. The closure copies
    // the list, but the entries are shared pointers, so the browser works on the same models.
    PhotoBroswerVC *browser = PhotoBroswerVC::show(screen, PhotoBroswerVCTypeZoom, 1, [models] { return models; });
    advance(1000);
    shoot(window.get(), QStringLiteral("photo_browser"));
    browser->leftBtnClick();
    // Lets the closing run to its end before pending deletes are carried out; the browser pointer
    // is not used after that.
    advance(1000);
    flushDeletes();

    // Never shown and outside the phone window, so it is shot directly instead of the window.
    QWidget panel;
    panel.resize(320, 120);
    panel.setStyleSheet(QStringLiteral("background: #333;"));
    auto *ring = new LFRoundProgressView(&panel);
    ring->setGeometry(20, 30, 60, 60);
    ring->setProgress(0.456f);
    auto *pie = new LFRoundProgressView(&panel);
    pie->setGeometry(110, 30, 60, 60);
    // Turns the second view from a ring into a filled pie, so both forms stand side by side.
    pie->setAnnular(false);
    pie->setProgress(0.25f);
    auto *pg = new PBPGView(&panel);
    pg->setGeometry(210, 30, 60, 60);
    pg->setProgress(0.7f);
    shoot(&panel, QStringLiteral("progress_views"));

    ViewController *products = screenInNavigation(QStringLiteral("展商产品"));
    Wall wall;
    auto *water = new ZBWaterView(products);
    water->setGeometry(products->rect());
    // The source has to be in place before reloadData(), which asks it for the number, the heights
    // and the cells.
    water->setWaterDataSource(&wall);
    water->show();
    water->reloadData();
    shoot(window.get(), QStringLiteral("waterfall"));

    ViewController *me = screenInNavigation(QStringLiteral("我"));
    auto *avatar = new ImageView(me);
    avatar->setGeometry(20, 20, 64, 64);
    // Half of the side of 64, which makes the avatar a circle.
    avatar->setCornerRadius(32);
    avatar->setImage(scenery(300, 300, QColor(250, 180, 120)));
    avatar->show();
    SJAvatarBrowser::showImage(avatar);
    // Gives the viewer time to open fully from the small avatar before the shot.
    advance(400);
    shoot(window.get(), QStringLiteral("avatar_viewer"));
}

} // namespace
