// Search bar and results, footer states, check cells, placeholder text views, block
// alerts and the image and colour helpers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "UiTestSupport.h"
#include "platform/Alerts.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhotoAlbum.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/ViewAnimation.h"
#include "platform/widgets/ViewController.h"
#include "ui/IMAlertView.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/KIVContactsTableViewCell.h"
#include "ui/PlaceholderTextViews.h"
#include "ui/SmallViews.h"
#include "ui/UiCategories.h"

namespace {

TEST(SearchBar, FieldIsInsetAndRounded)
{
    IMSearchBar bar;
    bar.resize(320, 44);
    // The field keeps 8 free on every side: 320 - 16 = 304 wide and 44 - 16 = 28 high.
    EXPECT_EQ(bar.textField()->geometry(), QRect(8, 8, 304, 28));
    bar.setCancelButtonTitle(QStringLiteral("取消"));
    EXPECT_EQ(bar.cancelButton()->text(), QStringLiteral("取消"));
}

// The bar is a child of the screen, while the search controller is held separately and is built
// with raw pointers to both.
class SearchResultsTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        screen = std::make_unique<ViewController>();
        screen->resize(320, 504);
        bar = new IMSearchBar(screen.get());
        bar->setGeometry(0, 0, 320, 44);
        search = std::make_unique<IMSearchDisplayController>(bar, screen.get());
        search->resultsSource() = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
        screen->show();
    }
    void TearDown() override
    {
        // The controller goes before the screen, because destroying the screen also destroys the
        // bar the controller was given.
        search.reset();
        screen.reset();
        ManualClockTest::TearDown();
    }
    std::unique_ptr<ViewController> screen;
    IMSearchBar *bar = nullptr;
    std::unique_ptr<IMSearchDisplayController> search;
};

TEST_F(SearchResultsTest, WithoutBlocksRowsAreEmptyFiftyPointCellsThatDoNothing)
{
    // With no height block a row is 50 high, so row 2 starts at 2 * 50 = 100. The table itself
    // begins at 44, right under the bar.
    search->setActive(true);
    TableView *table = search->searchResultsTableView();
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->geometry().top(), 44);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 3);
    EXPECT_EQ(table->rectForRow({0, 2}), QRect(0, 100, 320, 50));
    EXPECT_EQ(table->cellForRow({0, 0})->reuseIdentifier(), QStringLiteral("ContactListCell"));
    // Without an edit block no row can be edited, so the delete button is refused and the call
    // returns false.
    EXPECT_FALSE(table->showDeleteConfirmation({0, 0}));
    table->tapRow({0, 1}); // no block: nothing happens
    EXPECT_EQ(search->searchResultsTitle(), StringTable::text(QStringLiteral("searchResults")));
}

TEST_F(SearchResultsTest, BlocksDrawMeasureEditAndSelect)
{
    QList<int> selected;
    // The blocks are in place before the search becomes active, so the table is already measured
    // with 60 high rows when it is read: row 1 starts at 60.
    search->setHeightForRowAtIndexPathCompletion([](TableView *, const IndexPath &) { return 60.0; });
    search->setCanEditRowAtIndexPath([](TableView *, const IndexPath &) { return true; });
    search->setCellForRowAtIndexPathCompletion([this](TableView *t, const IndexPath &ip) {
        // Null means that no cell with this identifier is waiting for reuse; the new cell must
        // carry the same identifier to be found again later.
        TableViewCell *cell = t->dequeueReusableCell(QStringLiteral("r"));
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("r"));
        cell->textLabel()->setText(search->resultsSource().at(ip.row).toString());
        return cell;
    });
    search->setDidSelectRowAtIndexPathCompletion([&](TableView *, const IndexPath &ip) { selected << ip.row; });
    search->setActive(true);
    TableView *table = search->searchResultsTableView();
    EXPECT_EQ(table->rectForRow({0, 1}), QRect(0, 60, 320, 60));
    EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), QStringLiteral("李四"));
    EXPECT_TRUE(table->showDeleteConfirmation({0, 1}));
    // Puts the delete button of row 1 away first, so the tap on row 2 is an ordinary selection.
    table->hideDeleteConfirmation();
    table->tapRow({0, 2});
    EXPECT_EQ(selected, QList<int>{2});
}

TEST(GettingMoreFooter, StatesShowSpinnerOrText)
{
    GettingMoreFooterView footer;
    footer.resize(320, 40);
    // A child of a hidden widget never counts as visible, so without show() the isVisible checks
    // would fail for the states that show something.
    footer.show();
    struct Case
    {
        int state;
        bool spinner;
        bool label;
        QString key;
    };
    // The order matters: 2 comes again after 3, which proves that the spinner returns and the text
    // goes away. States 1 and 0 follow a visible spinner and a visible text, so each has something
    // to hide.
    const Case cases[] = {{2, true, false, {}}, {3, false, true, "noMore"}, {2, true, false, {}}, {1, false, false, {}},
                          {4, false, true, "loadDataFailed"}, {0, false, false, {}}};
    for (const Case &c : cases) {
        footer.setState(c.state);
        EXPECT_EQ(footer.activity()->isVisible(), c.spinner) << c.state;
        EXPECT_EQ(footer.activity()->isAnimating(), c.spinner) << c.state;
        EXPECT_EQ(footer.label()->isVisible(), c.label) << c.state;
        // Only the states with a text have a key; the label's text is not checked while it is
        // hidden.
        if (c.label) {
            EXPECT_EQ(footer.label()->text(), StringTable::text(c.key));
        }
    }
    // State 3 leaves the text showing, so the unknown state has something on screen that it must
    // not touch.
    footer.setState(3);
    footer.setState(7); // unknown: stored, nothing changes on screen
    EXPECT_EQ(footer.state(), 7);
    EXPECT_TRUE(footer.label()->isVisible());
}

TEST(CheckCell, MarkFollowsSetCheckedOnly)
{
    KIVCheckTableViewCell cell(TableViewCell::Style::Default, QStringLiteral("check"));
    // The cell is not resized here, so the mark's place comes from the width of 320 it is built
    // with.
    EXPECT_EQ(cell.checkImageView()->geometry(), QRect(320 - 42, 12, 20, 20));
    // Two setters with different reach: setChecked also sets or clears the mark's image, while
    // setIsChecked changes the flag alone. After setIsChecked(false) flag and mark therefore
    // disagree until the next setChecked.
    cell.setChecked(true);
    EXPECT_FALSE(cell.checkImageView()->image().isNull());
    cell.setIsChecked(false);
    EXPECT_FALSE(cell.isChecked());
    EXPECT_FALSE(cell.checkImageView()->image().isNull()); // the mark stays
    cell.setChecked(false);
    EXPECT_TRUE(cell.checkImageView()->image().isNull());
}

TEST(PersonCell, AvatarAndTwoPlainLines)
{
    KIVContactsTableViewCell cell;
    cell.resize(320, 60);
    // The avatar ends at 12 + 44 = 56 and the texts start 10 further on, at 66. The two lines are
    // 20 high and touch at y 30.
    EXPECT_EQ(cell.imageView()->geometry(), QRect(12, 8, 44, 44));
    EXPECT_EQ(cell.titleLabel()->geometry(), QRect(66, 10, 250, 20));
    EXPECT_EQ(cell.subtitleLabel()->geometry(), QRect(66, 30, 250, 20));
    EXPECT_FALSE(cell.imageView()->image().isNull()); // the default avatar until set
    // Names come from other users: never read as markup.
    cell.titleLabel()->setText(QStringLiteral("<b>王</b>"));
    EXPECT_EQ(cell.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell.subtitleLabel()->textFormat(), Qt::PlainText);
}

TEST(PlaceholderTextView, HintLabelFollowsTheText)
{
    KIVPlaceHolderTextView empty;
    empty.resize(200, 80);
    // grab() paints the widget without showing it, so the label is looked for only after a first
    // paint.
    empty.grab();
    EXPECT_EQ(empty.placeHolderLabel(), nullptr); // no hint: no label

    KIVPlaceHolderTextView view;
    view.resize(200, 80);
    view.setPlaceholder(QStringLiteral("请输入回复内容"));
    view.grab();
    ASSERT_TRUE(view.placeHolderLabel());
    EXPECT_EQ(view.placeHolderLabel()->property("tag").toInt(), 999);
    // The hint is hidden through its alpha and the label stays in place: 1 while the text is
    // empty, 0 once there is any.
    EXPECT_EQ(ViewLook::alpha(view.placeHolderLabel()), 1.0);
    view.insertPlainText(QStringLiteral("好"));
    EXPECT_EQ(ViewLook::alpha(view.placeHolderLabel()), 0.0);
    view.clear();
    EXPECT_EQ(ViewLook::alpha(view.placeHolderLabel()), 1.0);
    // Text set from code must move the hint just as typing does, and a null string counts as
    // empty.
    view.setText(QStringLiteral("x"));
    view.setText(QString());
    EXPECT_EQ(ViewLook::alpha(view.placeHolderLabel()), 1.0);
}

TEST(IMTextViewTest, HintReadsAsEmptyUntilTheUserTypes)
{
    IMTextView view;
    view.setPlaceholder(QStringLiteral("群组简介"));
    // This view keeps the hint in the document itself, so toPlainText() returns it. Callers that
    // want the user's input have to use text(), which reads as empty while the hint stands there.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("群组简介"));
    EXPECT_EQ(view.text(), QString());
    // Starting to edit takes the hint out of the document, so that typing begins in an empty view.
    view.startEditing();
    EXPECT_EQ(view.toPlainText(), QString());
    // Comparing the content with the placeholder would wrongly report this input as empty, so the
    // view has to know by other means whether the hint is showing.
    view.insertPlainText(QStringLiteral("群组简介")); // the hint's own words, typed
    view.finishEditing();
    EXPECT_EQ(view.text(), QStringLiteral("群组简介"));
    view.setText(QString());
    EXPECT_EQ(view.text(), QStringLiteral("群组简介"));

    IMTextView twice;
    twice.setPlaceholder(QStringLiteral("一"));
    twice.setPlaceholder(QStringLiteral("二"));
    EXPECT_EQ(twice.text(), QString()); // an old hint never turns into text
    EXPECT_EQ(twice.toPlainText(), QStringLiteral("二"));
}

TEST(IMAlertViewTest, ButtonsReachTheBlockWithTheirIndex)
{
    // The recorder takes the place of the real presenter: it keeps the alerts it is asked to show,
    // and answer() plays the user's choice.
    auto recorder = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(recorder);
    QList<int> taps;
    IMAlertView *seen = nullptr;
    auto alert = IMAlertView::showAlertWithTitle(QStringLiteral("提示"), QStringLiteral("确定删除?"),
                                                 [&](int i, IMAlertView *a) {
                                                     taps << i;
                                                     seen = a;
                                                 },
                                                 QStringLiteral("取消"), {QStringLiteral("确定")});
    ASSERT_TRUE(alert);
    ASSERT_EQ(recorder->shown().size(), 1u);
    EXPECT_EQ(recorder->shown().front().buttons, (QStringList{"取消", "确定"}));
    recorder->answer(1);
    EXPECT_EQ(taps, QList<int>{1});
    // The block receives the very alert that was returned to the caller, not a copy.
    EXPECT_EQ(seen, alert.get());
    // With neither a cancel title nor other titles there would be no way to close the alert, so
    // nothing is presented and null comes back; the count stays at 1.
    EXPECT_FALSE(IMAlertView::showAlertWithTitle("t", "m", {}, QString(), {}));
    EXPECT_EQ(recorder->shown().size(), 1u);
    IMAlertView bare("t", "m", {}, QString(), {});
    EXPECT_TRUE(bare.buttonTitles().isEmpty());
    // The presenter is shared by the whole program, so a fresh recorder replaces the one that
    // still lists this test's alert.
    Alerts::install(std::make_shared<RecordingAlertPresenter>());
}

TEST(Categories, WatermarkPlacesAndColours)
{
    struct Case
    {
        int direction;
        QPointF at;
    };
    // Places a 100 x 20 mark in a 640 x 480 image with an offset of -10. Direction 1 gives x = 640
    // - 100 - 10 = 530, direction 2 gives y = 480 - 20 - 10 = 450. The centre also takes the
    // offset: 270 - 10 = 260 and 230 - 10 = 220. An unknown direction is placed like 0.
    const Case cases[] = {{0, {-10, -10}}, {1, {530, -10}}, {2, {-10, 450}}, {3, {530, 450}}, {4, {260, 220}}, {9, {-10, -10}}};
    for (const Case &c : cases)
        EXPECT_EQ(UiCategories::rectWithRect({640, 480}, {100, 20}, c.direction, {-10, -10}).topLeft(), c.at) << c.direction;
    // Two hex digits per channel: FE is 254, 58 is 88 and 2B is 43.
    EXPECT_EQ(UiCategories::colorWithHexColorString(QStringLiteral("FE582B")), QColor(254, 88, 43));
    // Text that is no colour gives black. rgb() leaves the alpha out, so only the colour channels
    // are fixed here.
    EXPECT_EQ(UiCategories::colorWithHexColorString(QStringLiteral("zz")).rgb(), QColor(Qt::black).rgb());
    const StretchableImage badge = UiCategories::resizeWithImageName(QStringLiteral("main_badge"));
    ASSERT_FALSE(badge.isNull());
    EXPECT_EQ(badge.caps.left(), 9);
    EXPECT_EQ(badge.caps.top(), 9);
}

TEST(Categories, SavingToTheAlbumCallsExactlyOneCallback)
{
    auto album = std::make_shared<RecordingPhotoAlbum>();
    PhotoAlbums::install(album);
    int done = 0, failed = 0;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    UiCategories::savedPhotosAlbum(img, [&] { ++done; }, [&] { ++failed; });
    // From here on the album refuses every save, so the last call runs through the failure path
    // with no callback to call.
    album->refuse = true;
    UiCategories::savedPhotosAlbum(img, [&] { ++done; }, [&] { ++failed; });
    UiCategories::savedPhotosAlbum(img, {}, {}); // no callbacks: silent
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(album->saved.size(), 1);
    // Takes the recorder out again, so later tests do not save into it.
    PhotoAlbums::install(nullptr);
}

TEST(Categories, ImageViewKeepsItsImageForANullAddress)
{
    ImageView view;
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(Qt::green);
    // The view starts with a picture, so replacing it with the null placeholder would show up.
    view.setImage(img);
    UiCategories::imageWithUrlStr(&view, QString(), QImage());
    EXPECT_EQ(view.image(), img);
}

} // namespace
