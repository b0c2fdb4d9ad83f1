/*
 * Opens the pavilion and exhibition detail pages against the sample backend and checks what they
 * show and where they lead. A test opens a page by its screen name, waits until the detail or an
 * alert has arrived, and then reads the table rows, the carousel and the screen on top of the
 * navigation stack. Refused and failed requests are covered next to the good ones, since the pages
 * stay usable without their data. The last two tests need no backend: they check the pavilion text
 * of a row and the plain display of HTML.
 */
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include "exhibitions/ExhibitionScreens.h"
#include "platform/widgets/InertHtmlText.h"
#include "exhibitions/KIVApplicationCreateNewViewController.h"
#include "exhibitions/KIVExhibitionDetailViewController.h"
#include "exhibitions/KIVPavilionDetailViewController.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageView.h"
#include "ui/ApplyToolbarView.h"
#include "support/ScreenTestFixture.h"

namespace {
using Fields = QMap<QString, QString>;

// The texts of the labels a row shows, in the order they were added.
QStringList labelTexts(TableView *table, const IndexPath &indexPath)
{
    // Direct children are taken, so labels nested deeper in the row are left out. A row without a
    // cell gives an empty list, while a row whose label is blank gives a list with one empty
    // string; the tests for refused requests rely on that difference.
    QStringList out;
    if (TableViewCell *cell = table->cellForRow(indexPath))
        for (QLabel *label : cell->contentView()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            out << label->text();
    return out;
}

class DetailPagesTest : public ScreenTestFixture
{
protected:
    // The base fixture is set up first; the screens must be registered before a test opens one by
    // name.
    void SetUp() override
    {
        ScreenTestFixture::SetUp();
        ExhibitionScreens::registerScreens();
    }

    KIVPavilionDetailViewController *openPavilion(int id)
    {
        auto *page = open<KIVPavilionDetailViewController>(QStringLiteral("KIVPavilionDetailViewController"),
                                                           {{QStringLiteral("pavilionId"), id}});
        EXPECT_NE(page, nullptr);
        return page;
    }

    KIVExhibitionDetailViewController *openExhibition(int id)
    {
        auto *page = open<KIVExhibitionDetailViewController>(QStringLiteral("KIVExhibitionDetailViewController"),
                                                             {{QStringLiteral("exhibitionId"), id}});
        EXPECT_NE(page, nullptr);
        return page;
    }
};
} // namespace

TEST_F(DetailPagesTest, PavilionShowsItsRunningExhibitionsUnderItsPicturesAndOpensOne)
{
    KIVPavilionDetailViewController *page = openPavilion(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("展馆详情"));
    ASSERT_TRUE(waitUntil([&] { return page->pavilionDetail().has_value(); }));
    // Comparing the whole list proves that one request went out and that it carried p.id and no
    // other field.
    EXPECT_EQ(sentTo(QStringLiteral("/app/getPavilion")), (QList<Fields>{{{"p.id", "1"}}}));

    TableView *table = page->tableView();
    EXPECT_EQ(labelTexts(table, {0, 0}), QStringList{QStringLiteral("上海新国际博览中心")});
    EXPECT_EQ(labelTexts(table, {0, 1}), QStringList{QStringLiteral("上海浦东新区龙阳路2345号")});
    // The row may hold more labels than its title, so the first one is compared.
    EXPECT_EQ(labelTexts(table, {0, 2}).first(), QStringLiteral("展馆信息:"));
    auto *header = qobject_cast<QLabel *>(table->headerViewForSection(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("  进行中的展会"));
    // Only the running exhibition of this pavilion, not the coming or ended ones.
    ASSERT_EQ(table->numberOfRows(1), 1);

    ASSERT_EQ(page->carouselPicsArray().size(), 3);
    // The path is joined without a slash, so the backend's base address has to end in one.
    EXPECT_EQ(page->carouselPicsArray().first(), backend.baseUrl() + QStringLiteral("pic/carousel/911.png"));
    EXPECT_EQ(table->tableHeaderView(), page->scrollView());
    // The carousel keeps two more views than it has pictures, 5 for 3, while the page control
    // still starts at 0.
    EXPECT_EQ(page->scrollView()->imageViews().size(), 5);

    // The carousel moves every 5 seconds while the page is on the stack.
    EXPECT_EQ(page->scrollView()->pageControl()->currentPage(), 0);
    // One interval of 5000 ms moves the carousel by exactly one page.
    advance(5000);
    EXPECT_EQ(page->scrollView()->pageControl()->currentPage(), 1);

    // Row 0 of section 1 is the running exhibition, 101 in the sample data; its id has to reach
    // the pushed page.
    table->tapRow({1, 0});
    auto *detail = dynamic_cast<KIVExhibitionDetailViewController *>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->exhibitionId(), 101);
}

TEST_F(DetailPagesTest, CarouselTimersEndWhenTheirPageLeaves)
{
    for (const char *name : {"KIVPavilionDetailViewController", "KIVExhibitionDetailViewController"}) {
        SCOPED_TRACE(name);
        // Both ids are passed to both screens so that one loop can serve the two.
        ViewController *page = ScreenRegistry::push(nav->topViewController(), QLatin1String(name),
                                                    {{QStringLiteral("pavilionId"), 1}, {QStringLiteral("exhibitionId"), 101}}, false);
        QCoreApplication::processEvents();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->activeScreenTimerCount(), 1);
        // A QPointer turns null when its object is destroyed, so it can be asked after the pop,
        // when page itself may dangle.
        QPointer<ViewController> gone(page);
        nav->popViewController(false);
        // processEvents does not reliably carry out a deleteLater, so the deferred deletions are
        // delivered explicitly before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull()) << "the page and its timer end when it leaves";
    }
}

TEST_F(DetailPagesTest, ARefusedPavilionShowsTheAlertAndStaysWaiting)
{
    KIVPavilionDetailViewController *page = openPavilion(99);
    ASSERT_NE(page, nullptr);
    // The wait is for the alert because a refused request never fills pavilionDetail; waiting for
    // that would run into the time limit.
    ASSERT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("展馆不存在")});
    EXPECT_FALSE(page->pavilionDetail().has_value());
    EXPECT_TRUE(page->carouselPicsArray().isEmpty());
    EXPECT_EQ(page->tableView()->tableHeaderView(), nullptr);
    EXPECT_EQ(page->tableView()->numberOfRows(1), 0);
    // The row is there but its label is blank, hence one empty string and not an empty list.
    EXPECT_EQ(labelTexts(page->tableView(), {0, 0}), QStringList{QString()});
    // The waiting introduction row: its title only.
    EXPECT_EQ(KIVPavilionDetailViewController::briefRowHeight(QString()), 80);
}

TEST_F(DetailPagesTest, ExhibitionShowsItsRowsAndLeadsToTheFormsAndTheStaff)
{
    KIVExhibitionDetailViewController *page = openExhibition(112);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("招商"));
    // The hint is checked straight after opening, before any wait lets the reply in and takes it
    // away.
    ASSERT_NE(page->loadingHud(), nullptr);
    EXPECT_EQ(page->loadingHud()->labelText(), QStringLiteral("载入中..."));
    EXPECT_EQ(page->loadingHud()->parentWidget(), nav);
    ASSERT_TRUE(waitUntil([&] { return page->exhibitionDetail().has_value(); }));
    EXPECT_EQ(sentTo(QStringLiteral("/app/getExhibition")), (QList<Fields>{{{"p.id", "112"}}}));
    // The hint goes a moment after the reply, so time has to move on first. By then it may have
    // been deleted or just hidden, and the next check accepts both.
    advance(500);
    EXPECT_TRUE(page->loadingHud() == nullptr || !page->loadingHud()->isShowing());

    TableView *table = page->tableView();
    EXPECT_EQ(labelTexts(table, {0, 0}), QStringList{QStringLiteral("2027第八届中国国际茶业博览会")});
    EXPECT_EQ(labelTexts(table, {0, 2}), QStringList{QStringLiteral("国家会展中心")});
    EXPECT_EQ(page->scrollView()->pictureCount(), 3);
    EXPECT_EQ(table->tableHeaderView(), page->scrollView());
    // 100 is the height this row has without any detail, as the test with the stopped backend
    // shows, so a larger value proves that the text was measured.
    EXPECT_GT(table->rectForRow({1, 0}).height(), 100) << "the introduction row grows with its text";

    // The two toolbar buttons open the same form screen and differ in the flag: 1 for visiting, 0
    // for exhibiting.
    page->toolBarView()->visitButton()->click();
    auto *form = dynamic_cast<KIVApplicationCreateNewViewController *>(nav->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->operationFlag(), 1);
    EXPECT_EQ(form->exhibitionId(), 112);
    // Without this pop, the form from the first button would still be on top and could be taken
    // for the result of the second.
    nav->popViewController(false);
    page->toolBarView()->exhibitButton()->click();
    form = dynamic_cast<KIVApplicationCreateNewViewController *>(nav->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->operationFlag(), 0);
    EXPECT_EQ(form->exhibitionId(), 112);
    nav->popViewController(false);

    // The button is found by its object name, which must therefore stay the same in the cell.
    auto *talk = table->cellForRow({0, 0})->findChild<QPushButton *>(QStringLiteral("onlineTalkBtn"));
    ASSERT_NE(talk, nullptr);
    talk->click();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->screenName(), QStringLiteral("KIVEeUserListViewController"));
    // 1120 comes from the loaded detail and is not the exhibition's id 112. With no detail the
    // value is 0, as the next test shows.
    EXPECT_EQ(topPlaceholder()->properties(), (QVariantMap{{"ee_Id", 1120}}));
}

TEST_F(DetailPagesTest, AnExhibitionThatFailedStillOpensTheFormsAndTalksToNobody)
{
    // Stopped before the page opens, so its very first request already fails.
    backend.stop(); // the connection fails
    KIVExhibitionDetailViewController *page = openExhibition(112);
    ASSERT_NE(page, nullptr);
    // Time is moved on inside the condition because the hint goes after a delay that starts with
    // the failure, and that moment is not known beforehand. The limit is 15 seconds to leave room
    // for a slow connection error.
    ASSERT_TRUE(waitUntil(
        [&] {
            advance(20); // the hint goes 0.1 seconds after the failure
            return page->loadingHud() == nullptr || !page->loadingHud()->isShowing();
        },
        15000));
    EXPECT_FALSE(page->exhibitionDetail().has_value());
    EXPECT_EQ(page->tableView()->tableHeaderView(), nullptr);
    EXPECT_EQ(page->tableView()->rectForRow({1, 0}).height(), 100);

    page->onlineTalkBtnClicked();
    ASSERT_NE(topPlaceholder(), nullptr);
    EXPECT_EQ(topPlaceholder()->properties(), (QVariantMap{{"ee_Id", 0}}));
    nav->popViewController(false);
    page->toolBarView()->exhibitButton()->click();
    auto *form = dynamic_cast<KIVApplicationCreateNewViewController *>(nav->topViewController());
    ASSERT_NE(form, nullptr);
    // The id comes from the property the page was opened with, so the form gets 112 although no
    // detail was loaded.
    EXPECT_EQ(form->exhibitionId(), 112);
}

TEST_F(DetailPagesTest, ARefusedExhibitionShowsTheAlertAndLeavesTheRowsEmpty)
{
    KIVExhibitionDetailViewController *page = openExhibition(4242);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !alertTexts().isEmpty(); }));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("展会不存在")});
    EXPECT_FALSE(page->exhibitionDetail().has_value());
    // As on the pavilion page, a refusal leaves the row in place with a blank label.
    EXPECT_EQ(labelTexts(page->tableView(), {0, 0}), QStringList{QString()});
}

TEST(ExhibitionDetailRows, PavilionRowNamesTheFirstPavilionOrNothing)
{
    Pavilion first;
    first.name = QStringLiteral("国家会展中心");
    Pavilion second;
    second.name = QStringLiteral("北京展览馆");
    const struct
    {
        // A missing list and an empty one both give empty text, and with two pavilions the first
        // name stands alone, with nothing joined to it.
        std::optional<QList<Pavilion>> pavilions;
        QString text;
    } cases[] = {
        {std::nullopt, QString()},
        {QList<Pavilion>{}, QString()},
        {QList<Pavilion>{first, second}, QStringLiteral("国家会展中心")},
    };
    for (const auto &c : cases) {
        ExhibitionDetail detail;
        detail.pavilions = c.pavilions;
        EXPECT_EQ(KIVExhibitionDetailViewController::pavilionText(detail), c.text);
    }
}

TEST(InertHtmlTextTest, BackEndHtmlLoadsNoFileItNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secret.png"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture has to exist and be readable. Otherwise the checks below would pass because
    // there was nothing to load.
    ASSERT_TRUE(image.save(file));
    const QUrl local = QUrl::fromLocalFile(file);

    InertHtmlText text;
    // The picture is named twice, by its full file address and by a bare relative name, as the two
    // can be resolved in different ways.
    text.setHtmlText(QStringLiteral("<p>展会<b>介绍</b></p><img src=\"%1\"><img src=\"secret.png\">").arg(local.toString()));
    text.resize(300, 200);
    // Laying out the text is the point at which a document would ask for its pictures, so this
    // gives a load the chance to happen before the checks.
    text.document()->setTextWidth(300);
    text.document()->adjustSize();
    // The bold part joins the words before it without a gap, which gives exactly these four
    // characters.
    EXPECT_EQ(text.toPlainText().left(4), QStringLiteral("展会介绍"));
    // Shown as its plain words: no markup is drawn (no bold, no picture).
    EXPECT_EQ(text.document()->toHtml().count(QStringLiteral("font-weight:700")), 0);
    EXPECT_FALSE(text.toHtml().contains(QStringLiteral("<img")));
    // Asking the document for the resource would itself set off a load, so an invalid result shows
    // that even a direct request gets no picture.
    EXPECT_FALSE(text.document()->resource(QTextDocument::ImageResource, local).isValid());
    EXPECT_FALSE(text.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("secret.png"))).isValid());
    // Empty text measures 0, which lets a caller add the result to a fixed height. Two paragraphs
    // must measure taller than one, so the paragraph break has to survive the removal of the
    // markup.
    EXPECT_EQ(InertHtmlText::measure(QString(), text.font(), 300), 0);
    EXPECT_GT(InertHtmlText::measure(QStringLiteral("<p>一</p><p>二</p>"), text.font(), 300),
              InertHtmlText::measure(QStringLiteral("<p>一</p>"), text.font(), 300));
}
