// The table view: layout, reuse, selection, deletion, index, refresh and load-more.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "WidgetTestSupport.h"
#include "platform/widgets/TableView.h"
#include "support/Finger.h"

namespace {

// A table of named sections whose rows can be deleted; counts the cells it creates.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    QList<QStringList> sections;
    QStringList indexTitles;
    // Goes up only when the reuse queue had nothing to give, so it measures how well cells are
    // recycled.
    int created = 0;
    QList<IndexPath> selected;
    double height = 44;

    int numberOfSections(TableView *) override { return int(sections.size()); }
    int numberOfRows(TableView *, int s) override { return int(sections.at(s).size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("row"));
            ++created;
        }
        // Needed for both kinds of cell: a recycled one still carries the text of its former row.
        cell->textLabel()->setText(sections.at(ip.section).at(ip.row));
        return cell;
    }
    // Headers and the side index share one list. Past its end value() gives an empty string, so a
    // test that sets no titles gets sections without a header.
    QString titleForHeader(TableView *, int s) override { return indexTitles.value(s); }
    QStringList sectionIndexTitles(TableView *) override { return indexTitles; }
    // The first row of each section is fixed, so one table offers both editable and non-editable
    // rows.
    bool canEditRow(TableView *, const IndexPath &ip) override { return ip.row > 0; }
    void commitEditingStyle(TableView *table, CellEditingStyle style, const IndexPath &ip) override
    {
        if (style == CellEditingStyle::Delete) {
            // The data changes before the table is told, so row counts it asks for from then on
            // already agree with the deletion.
            sections[ip.section].removeAt(ip.row);
            table->deleteRows({ip});
        }
    }
    double heightForRow(TableView *, const IndexPath &) override { return height; }
    void didSelectRow(TableView *, const IndexPath &ip) override { selected << ip; }
};

// Names count from zero: numbered("r", 3) gives r0, r1, r2, so a row's name shows its first
// position even after others are removed.
QStringList numbered(const QString &prefix, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QString::number(i);
    return out;
}

class WidgetTableViewTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        // The base installs the manual clock first, so that the table is created under it.
        ManualClockTest::SetUp();
        table = std::make_unique<TableView>();
        table->resize(320, 440);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
    }
    void TearDown() override
    {
        // The table goes before the base flushes deferred deletes and takes the clock away, so
        // anything it leaves for later deletion is still cleared under that clock.
        table.reset();
        ManualClockTest::TearDown();
    }
    Rows rows;
    std::unique_ptr<TableView> table;
};

TEST_F(WidgetTableViewTest, LaysOutSectionsAndReusesCellsWhileScrolling)
{
    rows.sections = {numbered("A", 500), numbered("B", 500)};
    rows.indexTitles = {"A", "B"};
    table->show();
    table->reloadData();
    EXPECT_EQ(table->rectForHeader(0), QRect(0, 0, 320, 22));
    EXPECT_EQ(table->rectForRow({0, 1}), QRect(0, 22 + 44, 320, 44));
    // Header 22, then 500 rows of 44, then the second header of 22: row B0 starts at 22044.
    EXPECT_EQ(table->rectForRow({1, 0}).top(), 22 + 500 * 44 + 22);
    EXPECT_EQ(table->contentHeight(), 2 * 22 + 1000 * 44);
    table->setContentOffset(1000);
    ASSERT_EQ(table->contentOffset(), 1000);
    const int onScreen = rows.created;
    // A height of 440 shows ten or eleven rows of 44. The bound also leaves room for cells made at
    // the top before the jump to 1000.
    EXPECT_LT(onScreen, 20);
    // A hundred steps, each shorter than the view, from the top to 29700. This passes the second
    // header at 22022, so reuse is tested across sections too.
    for (int y = 0; y < 30000; y += 300)
        table->setContentOffset(y);
    EXPECT_LE(rows.created, onScreen + 10); // scrolled cells come back from the reuse queue
    table->tapSectionIndex(1);
    // The header is at 22022, well short of the largest offset of 44044 - 440 = 43604, so the
    // table can bring it right to the top.
    EXPECT_EQ(table->contentOffset(), table->rectForHeader(1).top());
    TableViewCell *cell = table->cellForRow({1, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "B0");
}

TEST_F(WidgetTableViewTest, AClickSelectsTheRowUnderIt)
{
    rows.sections = {numbered("r", 5)};
    table->show();
    table->reloadData();
    TableViewCell *cell = table->cellForRow({0, 2});
    ASSERT_TRUE(cell);
    // Sent to the label, not the cell, so a click on a child widget must still select the row.
    QTest::mouseClick(cell->textLabel(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(rows.selected.size(), 1);
    EXPECT_EQ(rows.selected.first(), (IndexPath{0, 2}));
    EXPECT_TRUE(cell->isSelected());
    table->deselectRow({0, 2});
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(WidgetTableViewTest, SwipeLeftOffersDeleteOnEditableRowsOnly)
{
    rows.sections = {numbered("r", 4)};
    table->show();
    table->reloadData();
    auto swipe = [&](int row) {
        QWidget *cell = table->cellForRow({0, row});
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(200, 20));
        // Built by hand so that it carries the held left button, which marks it as a drag: 60 to
        // the left and only 2 down.
        QMouseEvent move(QEvent::MouseMove, QPointF(140, 22), cell->mapToGlobal(QPointF(140, 22)), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(cell, &move);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(140, 22));
    };
    swipe(0);
    EXPECT_FALSE(table->deleteConfirmationRow()); // row 0 cannot be edited
    swipe(2);
    ASSERT_TRUE(table->deleteConfirmationRow());
    EXPECT_EQ(*table->deleteConfirmationRow(), (IndexPath{0, 2}));
    // The cell stays slid 74 to the left after the finger is lifted, until the deletion is
    // settled.
    EXPECT_EQ(table->cellForRow({0, 2})->x(), -74);
    table->confirmDelete();
    // confirmDelete() comes back through commitEditingStyle(), which removes r2 from the data and
    // then the row from the table.
    EXPECT_EQ(rows.sections.first(), (QStringList{"r0", "r1", "r3"}));
    EXPECT_EQ(table->numberOfRows(0), 3);
    // The swipes pressed and released on cells, yet must not count as clicks.
    EXPECT_TRUE(rows.selected.isEmpty());
}

TEST_F(WidgetTableViewTest, EditingModeShowsDeleteControlsOnEditableRows)
{
    rows.sections = {numbered("r", 3)};
    table->show();
    table->reloadData();
    table->setEditing(true);
    QList<QPushButton *> controls;
    // Hidden controls are left out, and the text compared is the minus sign, not a hyphen.
    for (auto *b : table->widget()->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == QStringLiteral("−"))
            controls << b;
    // Three rows, of which row 0 cannot be edited.
    ASSERT_EQ(controls.size(), 2);
    // The control only asks for confirmation; the row stays until confirmDelete().
    controls.first()->click();
    ASSERT_TRUE(table->deleteConfirmationRow());
    table->confirmDelete();
    EXPECT_EQ(table->numberOfRows(0), 2);
}

TEST_F(WidgetTableViewTest, RefreshBegunOffScreenRunsWhenTheTableIsShown)
{
    rows.sections = {numbered("r", 3)};
    int refreshes = 0;
    table->addRefreshHeader([&] { ++refreshes; });
    table->beginRefreshing();
    // The table counts as refreshing at once, but the callback is held back until it is shown.
    EXPECT_TRUE(table->isRefreshing());
    EXPECT_EQ(refreshes, 0);
    table->show();
    EXPECT_EQ(refreshes, 1);
    table->beginRefreshing(); // already refreshing
    EXPECT_EQ(refreshes, 1);
    table->reloadData();
    // A reload does not end the refresh, so the first row still starts 50 down.
    EXPECT_EQ(table->rectForRow({0, 0}).top(), 50); // rows sit below the refresh header
    table->endRefreshing();
    EXPECT_FALSE(table->isRefreshing());
    EXPECT_EQ(table->rectForRow({0, 0}).top(), 0);
}

TEST_F(WidgetTableViewTest, LoadMoreStartsAtTheEndAndStopsWhenThereIsNoMore)
{
    rows.sections = {numbered("r", 30)};
    int loads = 0;
    table->addLoadMoreFooter([&] { ++loads; });
    table->show();
    table->reloadData();
    // Thirty rows of 44 plus a footer of 44 make 1364, so the largest offset is 924 in a view 440
    // high.
    EXPECT_EQ(table->contentHeight(), 30 * 44 + 44);
    table->setContentOffset(200);
    EXPECT_EQ(loads, 0);
    // Puts the end of the content exactly on the lower edge of the view.
    table->setContentOffset(table->contentHeight() - table->viewport()->height());
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(table->isLoadingMore());
    // Moving away first makes the next call a real scroll; setting the same offset again would
    // change nothing.
    table->setContentOffset(0);
    table->setContentOffset(table->contentHeight() - table->viewport()->height());
    EXPECT_EQ(loads, 1); // not again while loading
    // Loading is ended first, so from here it is the no-more state alone that holds back another
    // load.
    table->endLoadingMore();
    table->setNoMoreData(true);
    table->setContentOffset(0);
    table->setContentOffset(table->contentHeight() - table->viewport()->height());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(table->loadMoreState(), TableView::LoadMoreState::NoMoreData);
}

// Rows with a button each, as the forum's reply rows have; a tap on one is remembered until
// "its reply" removes the row.
class ButtonRows : public Rows
{
public:
    QList<int> tapped;
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        TableViewCell *cell = Rows::cellForRow(table, ip);
        // A recycled cell already has its button; looking for it first keeps it to one per cell.
        auto *button = cell->contentView()->findChild<QPushButton *>();
        if (!button) {
            button = new QPushButton(QStringLiteral("删除"), cell->contentView());
            button->setGeometry(240, 5, 60, 30);
        }
        // Cuts the connection made for the cell's former row; otherwise one tap would report both
        // the old row and the new one.
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        // Captured by value, so the tap reports the row's name as it was when the cell was filled,
        // whatever its index is by then. Dropping the first letter turns "r12" into 12.
        const QString text = sections.at(ip.section).at(ip.row);
        QObject::connect(button, &QPushButton::clicked, [this, text] { tapped << text.mid(1).toInt(); });
        return cell;
    }
};

TEST_F(WidgetTableViewTest, ReloadAfterATappedRowButtonKeepsTheListWhereItWas)
{
    ButtonRows buttons;
    buttons.sections = {numbered("r", 20)};
    // At 160 a row, twenty rows come to 3200 in a view 440 high, so there is plenty of room for an
    // unwanted scroll to show.
    buttons.height = 160;
    table->setDataSource(&buttons);
    table->setDelegate(&buttons);
    table->show();
    // Keyboard focus needs an active window; without it a tapped button would not hold the focus
    // this test is about.
    QApplication::setActiveWindow(table.get());
    table->reloadData();
    Finger finger(table.get());
    for (int reply = 0; reply < 3; ++reply) {
        TableViewCell *cell = table->cellForRow({0, 0});
        ASSERT_TRUE(cell);
        finger.tap(cell->contentView()->findChild<QPushButton *>());
        ASSERT_EQ(buttons.tapped.size(), reply + 1);
        // The reply: the row goes and the table reloads, the button still holding the focus.
        buttons.sections[0].removeAt(0);
        table->reloadData();
        EXPECT_EQ(table->contentOffset(), 0);
        // A reload must not leave the focus on a button inside the table, whose cell may now serve
        // another row.
        EXPECT_FALSE(QApplication::focusWidget() && table->isAncestorOf(QApplication::focusWidget()));
        ASSERT_TRUE(table->cellForRow({0, 0}));
        // Each reply removes the first row, so after the first one r1 leads, then r2, then r3.
        EXPECT_EQ(table->cellForRow({0, 0})->textLabel()->text(), QStringLiteral("r%1").arg(reply + 1));
    }
    // One entry for each tap, in order: no recycled button reported twice or under an old name.
    EXPECT_EQ(buttons.tapped, (QList<int>{0, 1, 2}));
}

TEST_F(WidgetTableViewTest, PushingUpPastTheEndLoadsMoreEvenOnAShortList)
{
    struct Case
    {
        const char *name;
        int rows;
        int fromY;
        int toY;
        int loads;
    };
    // Three rows and the footer make 3 * 44 + 44 = 176, less than the 440 of the view, so a short
    // list cannot scroll and the drag itself must trigger the load: 150 up is enough, 40 is not.
    // Thirty rows make 1364, where a push of 150 from the top stays far from the end at 924.
    const Case cases[] = {
        {"short list, pushed up", 3, 300, 150, 1},
        {"short list, pushed up from below its rows", 3, 400, 250, 1},
        {"short list, moved up a little", 3, 300, 260, 0},
        {"short list, pulled down", 3, 150, 300, 0},
        {"long list, pushed up from the top", 30, 300, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list and view for each case, so no loading state carries over; the list is
        // declared first and so outlives the view that points to it.
        Rows list;
        list.sections = {numbered("r", c.rows)};
        TableView view;
        view.resize(320, 440);
        view.setDataSource(&list);
        view.setDelegate(&list);
        int loads = 0;
        view.addLoadMoreFooter([&] { ++loads; });
        view.show();
        view.reloadData();
        Finger(&view).drag({160, c.fromY}, {160, c.toY});
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(view.isLoadingMore(), c.loads > 0);
        if (c.loads > 0) {
            // Not again while loading, nor once everything is there.
            Finger(&view).drag({160, c.fromY}, {160, c.toY});
            view.endLoadingMore();
            view.setNoMoreData(true);
            Finger(&view).drag({160, c.fromY}, {160, c.toY});
            // Three equal drags, one load: the second came while loading, the third after the
            // no-more state was set.
            EXPECT_EQ(loads, 1);
        }
    }
}

} // namespace
