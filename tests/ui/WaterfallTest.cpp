// The waterfall list: columns, placement, cell reuse and loading more.
#include "UiTestSupport.h"
#include "ui/ZBWaterView.h"

namespace {

// Serves as both data source and delegate: heights decides how many items there are and how tall
// they are, and the counters record what the list asks for.
class Tiles : public ZBWaterViewDatasource, public ZBWaterViewDelegate
{
public:
    QList<double> heights;
    // At a width of 320 this leaves 320 - 10 - 10 - 20 = 280 for two columns of 140, which start
    // at 10 and at 10 + 140 + 20 = 170.
    CustomWaterInfo info{0, 0, 10, 10, 20, 10, 2};
    int created = 0;
    int loadMore = 0;
    QList<qint64> selected;

    int numberOfFlowViewInWaterView(ZBWaterView *) override { return int(heights.size()); }
    CustomWaterInfo infoOfWaterView(ZBWaterView *) override { return info; }
    double heightOfFlowViewAtIndex(ZBWaterView *, int i) override { return heights.at(i); }
    ZBFlowView *flowViewAtIndex(ZBWaterView *w, int i) override
    {
        ZBFlowView *cell = w->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
        if (!cell) {
            cell = new ZBFlowView;
            cell->reuseIdentifier = QStringLiteral("cell");
            // Counts new cells only, so a number that stops growing while the list scrolls means
            // that cells are reused.
            ++created;
        }
        // Has to be set on every call, since a reused cell still carries the index of its former
        // item.
        cell->index = i;
        return cell;
    }
    void needLoadMoreByWaterView(ZBWaterView *) override { ++loadMore; }
    void didSelectAtIndex(ZBWaterView *, qint64 i) override { selected << i; }
};

class WaterfallTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        water = std::make_unique<ZBWaterView>();
        water->resize(320, 568);
        water->setWaterDataSource(&tiles);
        water->setWaterDelegate(&tiles);
        water->show();
    }
    void TearDown() override
    {
        water.reset();
        ManualClockTest::TearDown();
    }
    Tiles tiles;
    std::unique_ptr<ZBWaterView> water;
};

TEST_F(WaterfallTest, ItemsGoToTheColumnThatEndsHighest)
{
    // The first item ends at 100 + 10 = 110 on the left, the second at 50 + 10 = 60 on the right.
    // The third goes right, at y 60, and ends at 60 + 80 + 10 = 150. columns() holds each column's
    // x and its next free y, and the content height includes that last gap.
    tiles.heights = {100, 50, 80};
    water->reloadData();
    EXPECT_EQ(water->columnWidth(), 140);
    EXPECT_EQ(water->drawPoint(0), QPointF(10, 0));
    EXPECT_EQ(water->drawPoint(1), QPointF(170, 0));
    EXPECT_EQ(water->drawPoint(2), QPointF(170, 60));
    EXPECT_EQ(water->columns(), (QList<QPointF>{{10, 110}, {170, 150}}));
    EXPECT_EQ(water->contentHeight(), 150);

    tiles.heights = {100, 100, 30};
    water->reloadData();
    EXPECT_EQ(water->drawPoint(2), QPointF(10, 110)); // a tie goes to the leftmost column
}

TEST_F(WaterfallTest, ScrollingReusesCellsAndReloadEmptiesTheQueue)
{
    // Sixty items make 30 rows of 160 + 10, so the list is 5100 high and only a few rows fit on
    // the screen.
    for (int i = 0; i < 60; ++i)
        tiles.heights << 160;
    water->reloadData();
    const int first = tiles.created;
    EXPECT_LE(first, 12);
    // Steps of half a row bring cells in and out one row at a time. The last offset reached is 35
    // * 85 = 2975.
    for (int y = 0; y <= 3000; y += 85)
        water->setContentOffset(y);
    EXPECT_LE(tiles.created, first + 6);
    for (ZBFlowView *v : water->visibleViews())
        EXPECT_TRUE(v->geometry().translated(0, 0).intersects(QRect(0, 3000 - 10, 320, 600)));
    water->reloadData();
    // Old cells must not be handed out after a reload, even under the right identifier.
    EXPECT_EQ(water->dequeueReusableCellWithIdentifier(QStringLiteral("cell")), nullptr);
}

TEST_F(WaterfallTest, ReachingTheEndAsksForMoreOnceUntilEnded)
{
    for (int i = 0; i < 20; ++i)
        tiles.heights << 160;
    water->reloadData();
    // Far beyond the content, which is ten rows of 170 = 1700 high.
    water->setContentOffset(100000);
    EXPECT_EQ(tiles.loadMore, 0); // data marked as ended
    water->setIsDataEnd(false);
    // Back to the top first, so that the next jump arrives at the end anew.
    water->setContentOffset(0);
    water->setContentOffset(100000);
    EXPECT_EQ(tiles.loadMore, 1);
    ASSERT_TRUE(water->footerView());
    water->setContentOffset(0);
    water->setContentOffset(100000);
    // One request stays open until endLoadMore(), so coming to the end again meanwhile does not
    // ask twice.
    EXPECT_EQ(tiles.loadMore, 1);
    water->endLoadMore();
    water->reloadData();
    water->setContentOffset(100000);
    EXPECT_EQ(tiles.loadMore, 2);
}

} // namespace
