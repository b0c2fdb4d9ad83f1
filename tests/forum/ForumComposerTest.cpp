// The post composer: its checks, its forms and file parts, the wall of tiles and the sends.
#include "ForumTestSupport.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "forum/KIVCreateMyBBSViewController.h"
#include "forum/KIVForumTypeListViewController.h"
#include "forum/MultiPhotoPicker.h"
#include "forum/PostComposerForm.h"
#include "ui/PlaceholderTextViews.h"

namespace {
// A small blue picture with a "GPS" text entry. The entry lets a test see whether encoding carries
// an image's text along, and the default of 40 by 30 is the size the JPEG test expects back.
QImage photo(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setText(QStringLiteral("GPS"), QStringLiteral("31.2,121.4"));
    return image;
}
} // namespace

TEST(PostComposerForm, CheckListsEveryMissingItemInOrder)
{
    struct Case { QString title, content; int type; QString expected; };
    // Each missing item adds its own line with a closing line break, in the order title, content,
    // type. A title of two spaces passes, so blanks are not trimmed, and type 0 counts as no
    // choice.
    const Case cases[] = {
        {{}, {}, 0, QStringLiteral("主题不能为空\n内容不能为空\n文章分类不能为空\n")},
        {QStringLiteral("  "), QStringLiteral("x"), 3, QString()},
        {QStringLiteral("t"), {}, 3, QStringLiteral("内容不能为空\n")},
        {QStringLiteral("t"), QStringLiteral("c"), 0, QStringLiteral("文章分类不能为空\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PostComposerForm::checkMessage(c.title, c.content, c.type), c.expected) << qPrintable(c.title);
}

TEST(PostComposerForm, EditKeepsRemainingPathsInOrderAsEscapedJson)
{
    // The second path holds a comma and a quote: put into the array without escaping, it would
    // break the JSON.
    const QStringList old{QStringLiteral("a"), QStringLiteral("b,\"c"), QStringLiteral("d")};
    EXPECT_EQ(PostComposerForm::picsJson(PostComposerForm::remainingPics(old, {})),
              QStringLiteral("[\"a\",\"b,\\\"c\",\"d\"]"));
    EXPECT_EQ(PostComposerForm::remainingPics(old, {QStringLiteral("b,\"c")}), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    // With all old pictures removed the field is an empty array, not an empty string.
    EXPECT_EQ(PostComposerForm::picsJson(PostComposerForm::remainingPics(old, old)), QStringLiteral("[]"));
    const HttpParams form = PostComposerForm::updateForm(7, QStringLiteral("t"), QStringLiteral("c"), 3, {QStringLiteral("a")});
    EXPECT_EQ(form.value(QStringLiteral("p.forum.type")).toString(), QStringLiteral("3"));
    // An edit leaves the anonymity field out altogether, unlike a new post, which sends "0" or
    // "1".
    EXPECT_FALSE(form.contains(QStringLiteral("p.forum.is_hide")));
}

TEST(PostComposerForm, FilePartsCountEveryEntryAndAnEditSkipsOldOnes)
{
    // The last flag marks a picture the post already had. The index in the file name counts all
    // entries, old ones included, so o1 to o3 use up 0 to 2 and the two parts that are sent carry
    // 3 and 4.
    const QList<PostComposerForm::MediaEntry> entries{
        {"o1", false, true}, {"o2", false, true}, {"o3", false, true}, {"n1", false, false}, {"n2", false, false}};
    MultipartFormData edit;
    PostComposerForm::appendFiles(edit, entries, true);
    ASSERT_EQ(edit.parts().size(), 2);
    // Seventeen digits come first; the captured digit after them is the entry's index.
    static const QRegularExpression name(QStringLiteral("^\\d{17}(\\d)\\.png$"));
    EXPECT_EQ(name.match(edit.parts().at(0).fileName).captured(1), QStringLiteral("3"));
    EXPECT_EQ(name.match(edit.parts().at(1).fileName).captured(1), QStringLiteral("4"));
    EXPECT_EQ(edit.parts().at(0).mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(edit.parts().at(1).data, QByteArray("n2"));
    MultipartFormData none;
    PostComposerForm::appendFiles(none, {}, false);
    EXPECT_TRUE(none.parts().isEmpty());
}

TEST(PostComposerForm, SizesSlotsAndWallHeights)
{
    // The remainder is dropped: 1048575 / 1024 is just under 1024 and shows as 1023 KB, while one
    // byte more reaches the next unit.
    EXPECT_EQ(PostComposerForm::sizeText(1048575), QStringLiteral("1023 KB"));
    EXPECT_EQ(PostComposerForm::sizeText(1048576), QStringLiteral("1 MB"));
    EXPECT_EQ(PostComposerForm::sizeText(1023), QStringLiteral("1023 B"));
    // Three tiles to a row, 100 apart from x 12, with rows 90 apart from y 200. Index 3 starts the
    // second row at (12, 290), and index 5 is that row's third tile, at x 12 + 2 * 100.
    EXPECT_EQ(PostComposerForm::tileOrigin(3), QPoint(12, 290));
    EXPECT_EQ(PostComposerForm::tileOrigin(5), QPoint(212, 290));
    EXPECT_EQ(PostComposerForm::wallHeightAfterAdd(1), 100);
    EXPECT_EQ(PostComposerForm::wallHeightAfterAdd(2), 100);
    // Three tiles give 200 after an addition but 100 after a removal: adding makes room for the
    // next row as soon as one is full, while removing keeps only the rows in use.
    EXPECT_EQ(PostComposerForm::wallHeightAfterAdd(3), 200);
    EXPECT_EQ(PostComposerForm::wallHeightAfterRemoval(3), 100);
    EXPECT_EQ(PostComposerForm::wallHeightAfterRemoval(0), 0);
}

TEST(PostComposerForm, JpegCarriesPixelsButNoMetadata)
{
    const QByteArray jpeg = PostComposerForm::jpegFromPixels(photo());
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    const QImage back = QImage::fromData(jpeg, "JPEG");
    EXPECT_EQ(back.size(), QSize(40, 30));
    EXPECT_TRUE(back.text(QStringLiteral("GPS")).isEmpty());
    // The raw bytes are searched as well, since a decoder might not report text that the stream
    // still holds.
    EXPECT_FALSE(jpeg.contains("31.2"));
}

class ForumComposerTest : public ForumTest
{
protected:
    void SetUp() override
    {
        ForumTest::SetUp();
        TableStore::shared().merge(QList<ForumTypeDigest>{{2, QStringLiteral("展会资讯"), {}, 0, 0},
                                                          {3, QStringLiteral("参展经验"), {}, 0, 0}});
        // This picker hands over albumCount photos whatever the limit says, so a test can offer
        // more than there is room for. It answers inside the call, so the tiles can be checked
        // without waiting.
        MultiPhotoPicker::picker() = [this](ViewController *, int limit, MultiPhotoPicker::Picked picked) {
            offered << limit;
            picked(QList<QImage>(albumCount, photo()));
        };
    }
    void TearDown() override
    {
        // The picker is shared and outlives the fixture, and the one set in SetUp captured this.
        // Replacing it keeps a later call from reaching a fixture that is gone.
        MultiPhotoPicker::picker() = [](ViewController *, int, MultiPhotoPicker::Picked) {};
        ForumTest::TearDown();
    }

    // Flag 0 opens the form for a new post; the edit test passes 1 along with the old title,
    // content and pictures.
    KIVCreateMyBBSViewController *composer(const QVariantMap &p = {{QStringLiteral("operationFlag"), 0}})
    {
        return show<KIVCreateMyBBSViewController>(QStringLiteral("KIVCreateMyBBSViewController"), p);
    }
    // Chooses a type through the real chooser screen. Row 0 is type 2 and row 1 is type 3, as the
    // sent fields show. A failed ASSERT leaves only this helper; the calling test runs on.
    void chooseType(KIVCreateMyBBSViewController *c, int row)
    {
        c->typeRowTapped();
        QCoreApplication::processEvents();
        auto *chooser = dynamic_cast<KIVForumTypeListViewController *>(nav->topViewController());
        ASSERT_NE(chooser, nullptr);
        chooser->selectRow(row);
        // Gives the chooser time to go, so that the composer is on top again for the caller.
        advance(600);
    }

    // The limits the picker was called with, in the order of the calls.
    QList<int> offered;
    int albumCount = 2;
};

TEST_F(ForumComposerTest, EmptyFormShowsOneAlertWithThreeLinesAndSendsNothing)
{
    KIVCreateMyBBSViewController *c = composer();
    c->rightBBiClicked();
    ASSERT_EQ(alerts->shown().size(), 1u);
    EXPECT_EQ(alerts->shown().at(0).title, QStringLiteral("提示"));
    EXPECT_EQ(alerts->shown().at(0).message, QStringLiteral("主题不能为空\n内容不能为空\n文章分类不能为空\n"));
    // A request sent by mistake needs time to arrive; counting at once could miss it.
    settle();
    EXPECT_EQ(count(QStringLiteral("addForum")), 0);
}

TEST_F(ForumComposerTest, ChooserChecksTheChoiceAndReportsATap)
{
    KIVCreateMyBBSViewController *c = composer();
    chooseType(c, 1);
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(c->typeValueLabel()->text(), QStringLiteral("参展经验"));
    // A chooser opened again has to show the choice made before, here row 1 and no other.
    c->typeRowTapped();
    QCoreApplication::processEvents();
    auto *again = dynamic_cast<KIVForumTypeListViewController *>(nav->topViewController());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dataArray().size(), 2);
    EXPECT_FALSE(again->isChecked(0));
    EXPECT_TRUE(again->isChecked(1));
}

TEST_F(ForumComposerTest, NewPostSendsFieldsAnonymityAndPhotosThenCloses)
{
    logIn();
    KIVCreateMyBBSViewController *c = composer();
    c->subjectField()->setText(QStringLiteral("标题"));
    c->contentView()->setPlainText(QStringLiteral("内容"));
    chooseType(c, 0);
    c->anonymousRowTapped();
    c->albumBtnClicked();
    ASSERT_EQ(c->tiles().size(), 2);
    EXPECT_EQ(c->picWallHeight(), 100);
    // Saves a screenshot when the variable names a folder; no check depends on it.
    if (qEnvironmentVariableIsSet("EXH_SHOTS"))
        window->grab().save(qEnvironmentVariable("EXH_SHOTS") + QStringLiteral("/composer.png"));
    c->rightBBiClicked();
    // Looked at straight after the tap, with no waiting in between: the button has to be off
    // before the answer comes, or a second press could send the post twice.
    EXPECT_FALSE(c->sendButton()->isEnabled());
    EXPECT_EQ(c->progressView()->value(), 100);
    ASSERT_TRUE(waitCount(QStringLiteral("addForum"), 1));
    const auto fields = seen(QStringLiteral("addForum")).at(0).fields;
    EXPECT_EQ(fields.value(QStringLiteral("p.opt")), QStringLiteral("1"));
    EXPECT_EQ(fields.value(QStringLiteral("p.forum.type")), QStringLiteral("2"));
    EXPECT_EQ(fields.value(QStringLiteral("p.forum.is_hide")), QStringLiteral("1"));
    // An alert keeps this condition false, so a refused post fails here too.
    EXPECT_TRUE(waitUntil([&] { return alerts->shown().empty() && !c->progressView()->isVisible(); }));
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(ForumComposerTest, RowTwiceSendsNotAnonymous)
{
    logIn();
    KIVCreateMyBBSViewController *c = composer();
    c->subjectField()->setText(QStringLiteral("t"));
    c->contentView()->setPlainText(QStringLiteral("c"));
    chooseType(c, 0);
    // Two taps cancel out, and the field still goes out, as "0".
    c->anonymousRowTapped();
    c->anonymousRowTapped();
    c->rightBBiClicked();
    ASSERT_TRUE(waitCount(QStringLiteral("addForum"), 1));
    EXPECT_EQ(seen(QStringLiteral("addForum")).at(0).fields.value(QStringLiteral("p.forum.is_hide")), QStringLiteral("0"));
}

TEST_F(ForumComposerTest, AlbumOffersOnlyFreePlacesAndNineRefuseBoth)
{
    KIVCreateMyBBSViewController *c = composer();
    // Eight photos leave one of the nine places, so the second visit is offered 1. The picker
    // returns five all the same, and the composer keeps one of them, which makes nine tiles.
    albumCount = 8;
    c->albumBtnClicked();
    albumCount = 5;
    c->albumBtnClicked();
    EXPECT_EQ(offered, (QList<int>{9, 1}));
    ASSERT_EQ(c->tiles().size(), 9);
    EXPECT_EQ(c->tiles().at(3)->pos(), QPoint(12, 290));
    // Album and camera each refuse with an alert of their own, hence two.
    c->albumBtnClicked();
    c->cemeraBtnClicked();
    ASSERT_EQ(alerts->shown().size(), 2u);
    EXPECT_EQ(alerts->shown().at(1).message, QStringLiteral("附件不能多于9张"));
    // The later tiles close the gap: index 2 becomes index 1, at (112, 200). The eight that remain
    // still need three rows, so the wall is 300 high.
    c->removeTile(1);
    EXPECT_EQ(c->tiles().at(1)->pos(), QPoint(112, 200));
    EXPECT_EQ(c->picWallHeight(), 300);
}

TEST_F(ForumComposerTest, BarAndTilesShowTheirPicturesAndNoScreenShowsDesktopScrollBars)
{
    const auto expectNoBars = [](QWidget *screen) {
        const QList<QScrollArea *> areas = screen->findChildren<QScrollArea *>();
        // With no scroll area found, the loop below would pass without having checked anything.
        ASSERT_FALSE(areas.isEmpty());
        for (QScrollArea *area : areas) {
            EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << screen->metaObject()->className();
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << screen->metaObject()->className();
            EXPECT_EQ(area->viewport()->width(), area->width()) << "a bar narrows the content";
        }
    };
    KIVCreateMyBBSViewController *c = composer();
    // Each picture fills its button.
    for (QPushButton *button : {c->cameraButton(), c->albumButton()}) {
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), button->size());
    }
    // Four tiles need a second row, which adds the height the scroll check below relies on.
    albumCount = 4;
    QTest::mouseClick(c->albumButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(c->tiles().size(), 4);
    for (QWidget *tile : c->tiles()) {
        auto *remove = tile->findChild<QPushButton *>(QStringLiteral("attachmentDeleteBtn"));
        ASSERT_NE(remove, nullptr);
        EXPECT_FALSE(remove->icon().isNull());
        EXPECT_EQ(remove->iconSize(), remove->size());
    }
    expectNoBars(c);
    // Taller than its screen now, the form still scrolls.
    auto *form = c->findChild<QScrollArea *>();
    ASSERT_NE(form, nullptr);
    EXPECT_GT(form->verticalScrollBar()->maximum(), 0);

    // The row is found by the text of the label inside its button; if the title changes, the
    // search ends with null and the check below fails.
    QPushButton *typeRow = nullptr;
    for (QPushButton *button : c->formView()->findChildren<QPushButton *>())
        for (QLabel *title : button->findChildren<QLabel *>())
            if (title->text() == QStringLiteral("选择文章分类"))
                typeRow = button;
    ASSERT_NE(typeRow, nullptr);
    form->ensureWidgetVisible(typeRow);
    QTest::mouseClick(typeRow, Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *chooser = dynamic_cast<KIVForumTypeListViewController *>(nav->topViewController());
    ASSERT_NE(chooser, nullptr);
    expectNoBars(chooser);
}

TEST_F(ForumComposerTest, EditSendsKeptPathsTypeAndNewPartsAndAFailedOldPictureStillCounts)
{
    logIn();
    // An edit starts from three old pictures, one of which cannot be loaded. It still has to get a
    // tile, or the wait for three tiles never ends well.
    KIVCreateMyBBSViewController *c = composer({{QStringLiteral("operationFlag"), 1},
                                                {QStringLiteral("oldForumBBSId"), 1},
                                                {QStringLiteral("oldTitle"), QStringLiteral("旧")},
                                                {QStringLiteral("oldContent"), QStringLiteral("旧内容")},
                                                {QStringLiteral("oldPicUrlList"),
                                                 QStringList{QStringLiteral("pic/forum/1_1.png"), QStringLiteral("pic/forum/missing.png"),
                                                             QStringLiteral("pic/forum/1_3.png")}}});
    ASSERT_TRUE(waitUntil([&] { return c->tiles().size() == 3; }));
    EXPECT_EQ(c->subjectField()->text(), QStringLiteral("旧"));
    // No type is handed over with the old values, so the first attempt is refused until one is
    // chosen.
    c->rightBBiClicked();
    EXPECT_EQ(alerts->shown().back().message, QStringLiteral("文章分类不能为空\n"));
    chooseType(c, 1);
    // Removing a tile drops the path at the same index. The failed picture's path has to stay in
    // the list that is sent, or saving the edit would drop a picture the user never removed.
    c->removeTile(0);
    c->rightBBiClicked();
    ASSERT_TRUE(waitCount(QStringLiteral("updateForum"), 1));
    const auto fields = seen(QStringLiteral("updateForum")).at(0).fields;
    EXPECT_EQ(fields.value(QStringLiteral("p.forum.id")), QStringLiteral("1"));
    EXPECT_EQ(fields.value(QStringLiteral("p.forum.type")), QStringLiteral("3"));
    EXPECT_EQ(fields.value(QStringLiteral("p.forum.pics")), QStringLiteral("[\"pic/forum/missing.png\",\"pic/forum/1_3.png\"]"));
    EXPECT_FALSE(fields.contains(QStringLiteral("p.forum.is_hide")));
}
