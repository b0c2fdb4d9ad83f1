// The IM list cell and the profile-store views it is made of.
#include "ImContactsFixture.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "baas/BaasObject.h"
#include "chat/BaseTableViewCell.h"
#include "imcontacts/ChatProfileViews.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableView.h"

namespace {
// Checks the IM list cell alone and inside a table: how a hold is reported, where the parts sit,
// which name is shown and which avatar paths become addresses. Long presses run on the fixture's
// `timers`, which the tests advance by hand, so no real time passes. RecordingCellDelegate serves
// the lone cell, while CellTable feeds a table and records taps beside presses, so that a hold can
// be told from a selection. Names come from the shared UserProfileManager, which must be filled
// before a cell is given its user name.
struct RecordingCellDelegate : BaseTableCellDelegate
{
    QList<IndexPath> pressed;
    void cellImageViewLongPressAtIndexPath(const IndexPath &indexPath) override { pressed << indexPath; }
};
// Two rows of list cells that report their long presses and taps.
struct CellTable : TableViewDataSource, TableViewDelegate, BaseTableCellDelegate
{
    QList<IndexPath> pressed;
    QList<IndexPath> tapped;
    int numberOfRows(TableView *, int) override { return 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override
    {
        // The cast holds because this source creates nothing but BaseTableViewCell under the
        // identifier "Cell". A null result means that no cell was free for reuse.
        auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("Cell")));
        if (!cell)
            cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("Cell"));
        // Delegate and index path are set on new and reused cells alike. A reused cell would
        // otherwise report its long press for the row it showed before.
        cell->setDelegate(this);
        cell->setIndexPath(indexPath);
        cell->textLabel()->setText(QStringLiteral("行 %1").arg(indexPath.row));
        return cell;
    }
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *, const IndexPath &indexPath) override { tapped << indexPath; }
    void cellImageViewLongPressAtIndexPath(const IndexPath &indexPath) override { pressed << indexPath; }
};

// Sends a drag step. Qt expects NoButton as the button of a move, since none changed state, and
// the held button in the set after it; without LeftButton there the move would be a mere hover.
void moveWithButton(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
} // namespace

class ListCellTest : public ImContactsFixture
{
};

TEST_F(ListCellTest, LongPressTellsTheDelegateOnceWhenItBegins)
{
    RecordingCellDelegate delegate;
    BaseTableViewCell cell;
    cell.resize(320, 50);
    // Without an index path the press is ignored.
    cell.setDelegate(&delegate);
    cell.headerLongPress(BaseTableViewCell::PressState::Began);
    EXPECT_TRUE(delegate.pressed.isEmpty());

    // The four states run through a whole press, yet one entry is expected, because Began alone
    // may report.
    cell.setIndexPath({2, 3});
    for (auto state : {BaseTableViewCell::PressState::Began, BaseTableViewCell::PressState::Changed,
                       BaseTableViewCell::PressState::Ended, BaseTableViewCell::PressState::Cancelled})
        cell.headerLongPress(state);
    EXPECT_EQ(delegate.pressed, (QList<IndexPath>{IndexPath{2, 3}}));

    // A held press begins after the long-press time, a short tap never does.
    QTest::mousePress(&cell, Qt::LeftButton, {}, QPoint(20, 20));
    // The release comes before the timers move, so the pending hold has to be dropped. Advancing
    // twice the long-press time then leaves the count at 1, from the direct call above.
    QTest::mouseRelease(&cell, Qt::LeftButton, {}, QPoint(20, 20));
    timers->advance(BaseTableViewCell::kLongPressMs * 2);
    EXPECT_EQ(delegate.pressed.size(), 1);
    QTest::mousePress(&cell, Qt::LeftButton, {}, QPoint(20, 20));
    // Exactly kLongPressMs is enough for the hold to begin, and the release after it adds no
    // second report: the count goes from 1 to 2.
    timers->advance(BaseTableViewCell::kLongPressMs);
    QTest::mouseRelease(&cell, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(delegate.pressed.size(), 2);

    cell.setDelegate(nullptr);
    // The cell still has its index path, so the missing delegate is the one reason for silence
    // here.
    cell.headerLongPress(BaseTableViewCell::PressState::Began);
    EXPECT_EQ(delegate.pressed.size(), 2);
}

TEST_F(ListCellTest, InsideATableAHoldIsReportedOnceAndATapStillSelects)
{
    CellTable rows;
    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(320, 200);
    table.show();
    table.reloadData();
    // Showing the table and running the pending events lets it lay out its rows before a cell is
    // asked for.
    QApplication::processEvents();
    auto *cell = dynamic_cast<BaseTableViewCell *>(table.cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    // The mouse events go to the label, not to the cell, because a real press lands on a child
    // widget. The cell and the table must notice it from there.
    QWidget *label = cell->textLabel();
    const QPoint at(5, 5);

    // Held on the name: reported once when the hold begins, not again on release, and the
    // release selects nothing.
    QTest::mousePress(label, Qt::LeftButton, {}, at);
    timers->advance(BaseTableViewCell::kLongPressMs);
    // A second full period with the button still down shows that the hold does not repeat its
    // report.
    timers->advance(BaseTableViewCell::kLongPressMs);
    QTest::mouseRelease(label, Qt::LeftButton, {}, at);
    EXPECT_EQ(rows.pressed, (QList<IndexPath>{IndexPath{0, 1}}));
    EXPECT_TRUE(rows.tapped.isEmpty());
    EXPECT_FALSE(cell->isHighlighted());

    // A quick tap selects the row and is no long press.
    rows.tapped.clear();
    QTest::mouseClick(label, Qt::LeftButton, {}, at);
    timers->advance(BaseTableViewCell::kLongPressMs * 2);
    EXPECT_EQ(rows.tapped, (QList<IndexPath>{IndexPath{0, 1}}));
    // The one entry is from the hold above; the tap added none.
    EXPECT_EQ(rows.pressed.size(), 1);

    // A hold that drags away is no long press either.
    QTest::mousePress(label, Qt::LeftButton, {}, at);
    // The move from (5, 5) to (5, 45) comes before the timers advance, so it has to cancel a hold
    // that is still pending. After the time had run out it would come too late.
    moveWithButton(label, at + QPoint(0, 40));
    timers->advance(BaseTableViewCell::kLongPressMs * 2);
    QTest::mouseRelease(label, Qt::LeftButton, {}, at + QPoint(0, 40));
    EXPECT_EQ(rows.pressed.size(), 1);
    // The table lets go of `rows` while both still exist, so that taking it down cannot call back
    // into the source or the delegate.
    table.setDataSource(nullptr);
    table.setDelegate(nullptr);
}

TEST_F(ListCellTest, AvatarTextAndLineSitWhereverTheStyleAndWidth)
{
    // The bottom line is expected to be 320 wide even in the last case, where the cell is only 200
    // wide, so the line is measured against the screen size fixed here.
    PhoneScreen::setSize(320, 568);
    struct Case
    {
        TableViewCell::Style style;
        bool withImage;
        int width;
    };
    const Case cases[] = {{TableViewCell::Style::Default, true, 320},
                          {TableViewCell::Style::Subtitle, true, 320},
                          {TableViewCell::Style::Value1, false, 320},
                          {TableViewCell::Style::Default, false, 200}};
    for (const Case &c : cases) {
        BaseTableViewCell cell(c.style);
        // Cells without an image must keep the same places: the avatar's square stays reserved,
        // and the text starts at 10 + 42 + 10 = 62. The icon of 80 by 80 has to fit into the 42 by
        // 42 square.
        if (c.withImage) {
            QImage icon(80, 80, QImage::Format_RGB32);
            icon.fill(Qt::green);
            cell.imageView()->setImage(icon);
        }
        cell.textLabel()->setText(QStringLiteral("展会交流群"));
        cell.resize(c.width, 50);
        cell.show();
        QApplication::processEvents();
        const std::string what = std::to_string(int(c.style)) + (c.withImage ? " image " : " none ")
            + std::to_string(c.width);
        EXPECT_EQ(cell.imageView()->geometry(), QRect(10, 4, 42, 42)) << what;
        EXPECT_EQ(cell.textLabel()->x(), 62) << what;
        EXPECT_EQ(cell.textLabel()->font().pixelSize(), 16) << what;
        const QRect line = cell.bottomLineView()->geometry();
        EXPECT_EQ(line.width(), 320) << what;
        // QRect::bottom() is top plus height minus 1, so a line that touches the lower edge has
        // its bottom at the content height minus 1.
        EXPECT_EQ(line.bottom(), cell.contentView()->height() - 1) << what;
    }
}

TEST_F(ListCellTest, NamesComeFromCachedProfilesAndFallBackToTheUserName)
{
    // The three users cover a nickname with markup in it, a profile whose nickname is null, and
    // (9999) a name with no saved profile. The last two fall back to the user name.
    BaasObject named(QStringLiteral("chatuser"));
    named.setValue(QStringLiteral("username"), QStringLiteral("2003"));
    named.setValue(QStringLiteral("nickname"), QStringLiteral("<i>多多</i>"));
    BaasObject unnamed(QStringLiteral("chatuser"));
    unnamed.setValue(QStringLiteral("username"), QStringLiteral("2002"));
    unnamed.setValue(QStringLiteral("nickname"), QString());
    UserProfileManager::sharedInstance().saveProfileObjectInMemory(named);
    UserProfileManager::sharedInstance().saveProfileObjectInMemory(unnamed);

    const QList<QPair<QString, QString>> cases{{QStringLiteral("2003"), QStringLiteral("<i>多多</i>")},
                                               {QStringLiteral("2002"), QStringLiteral("2002")},
                                               {QStringLiteral("9999"), QStringLiteral("9999")}};
    for (const auto &[user, shown] : cases) {
        BaseTableViewCell cell;
        QImage icon(8, 8, QImage::Format_RGB32);
        icon.fill(Qt::red);
        cell.imageView()->setImage(icon);
        cell.setUsername(user);
        EXPECT_EQ(cell.textLabel()->text(), shown);
        // A QLabel left on automatic format would take the tags in the nickname as rich text and
        // show it in italics. Plain text shows the characters as they were typed.
        EXPECT_EQ(cell.textLabel()->textFormat(), Qt::PlainText);
        // No avatar in any of these profiles: the icon set before stays, nothing loads.
        EXPECT_EQ(cell.imageView()->image(), icon) << user.toStdString();
        EXPECT_TRUE(cell.imageView()->loadingUrl().isEmpty());
    }
}

TEST_F(ListCellTest, AvatarPathsStayOnTheBackEnd)
{
    // The expected addresses join the path directly to the base. A leading slash is dropped, so
    // "/upload/a.png" gives the same form as "upload/a.png". A path that brings its own scheme
    // gives an empty result, as an empty path does.
    const QString base = backend.baseUrl();
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("upload/avatar/2003.png"), base + QStringLiteral("upload/avatar/2003.png")},
        {QStringLiteral("/upload/a.png"), base + QStringLiteral("upload/a.png")},
        {QString(), QString()},
        {QStringLiteral("http://elsewhere.example/a.png"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
    };
    for (const auto &[path, url] : cases)
        EXPECT_EQ(ChatProfileViews::backEndAvatarUrl(path), url) << path.toStdString();
}
