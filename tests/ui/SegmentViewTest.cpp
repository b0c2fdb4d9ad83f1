// The segment bar and the paged view kept in step both ways.
#include <QAbstractButton>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/SegmentView.h"

namespace {

// The host owns the bar and the pages as Qt children, so the raw pointers stay valid for as long
// as host lives.
class SegmentViewTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(320, 568);
        segment = new SegmentView(host.get());
        segment->setGeometry(0, 0, 320, 40);
        pages = new ScrollPageView(host.get());
        pages->setGeometry(0, 40, 320, 480);
        pages->setPages({new QWidget, new QWidget, new QWidget});
        pages->setSegment(segment);
        segment->setTitles({QStringLiteral("展中"), QStringLiteral("展前"), QStringLiteral("展后")});
        // As the screens bind them: the bar's block moves the pages.
        segment->setSegmentChanged([this](qint64 i) {
            // Installed after setTitles, so a selection made while the titles were set could not
            // reach changes: each test starts with an empty list.
            changes << i;
            pages->setCurrentPage(i);
        });
        host->show();
    }
    std::unique_ptr<QWidget> host;
    SegmentView *segment = nullptr;
    ScrollPageView *pages = nullptr;
    QList<qint64> changes;
};

TEST_F(SegmentViewTest, ThreeTitlesShareTheWidth)
{
    for (int i = 0; i < 3; ++i) {
        // 320 / 3 puts the buttons at 0, 106.67 and 213.33; their tags start at 10, so index 2 is
        // tag 12.
        EXPECT_NEAR(segment->buttonFrame(i).x(), i * 320.0 / 3, 0.01);
        EXPECT_NEAR(segment->buttonFrame(i).width(), 106.67, 0.01);
        EXPECT_TRUE(segment->buttonWithTag(10 + i));
    }
    EXPECT_EQ(segment->underlineFrame(), QRectF(0, 38, segment->buttonWidth(), 2));
}

TEST_F(SegmentViewTest, TappingATitleMovesUnderlineAndPages)
{
    // A press alone must select; no release follows.
    QTest::mousePress(segment->buttonWithTag(12), Qt::LeftButton);
    EXPECT_EQ(changes, QList<qint64>{2});
    // At 50 the underline is still under way between 0 and 213.33, and at 100 it has arrived.
    advance(50);
    EXPECT_GT(segment->underlineFrame().x(), 0);
    EXPECT_LT(segment->underlineFrame().x(), 213.3);
    advance(50);
    EXPECT_NEAR(segment->underlineFrame().x(), 213.33, 0.01);
    advance(300);
    // Page 2 of 320 wide pages starts at 2 * 320.
    EXPECT_EQ(pages->contentOffsetX(), 640);
    EXPECT_EQ(pages->currentPage(), 2);
    QTest::mousePress(segment->buttonWithTag(12), Qt::LeftButton);
    EXPECT_EQ(changes, QList<qint64>{2}); // the selected title does nothing
}

TEST_F(SegmentViewTest, SwipingThePagesSelectsTheTitle)
{
    // Stands in for a finished swipe: the offset is set without animation, then the end of
    // deceleration is reported by hand.
    pages->setContentOffsetX(320, false);
    pages->scrollViewDidEndDecelerating();
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(segment->selectedIndex(), 1);
    EXPECT_EQ(changes, QList<qint64>{1});
    // A swipe that lands on the same page reports again.
    pages->scrollViewDidEndDecelerating();
    EXPECT_EQ(changes, (QList<qint64>{1, 1}));
}

TEST_F(SegmentViewTest, NewTitlesReplaceButtonsAndSelectTheFirst)
{
    // Leaves index 1 selected, so the return to 0 below is a real change.
    QTest::mousePress(segment->buttonWithTag(11), Qt::LeftButton);
    segment->setTitles({QStringLiteral("我的帖子"), QStringLiteral("我的回复")});
    EXPECT_EQ(segment->selectedIndex(), 0);
    EXPECT_FALSE(segment->buttonWithTag(12));
    // The old buttons must be out of the tree at once; buttons merely waiting for a deferred
    // delete would still be counted here.
    EXPECT_EQ(segment->findChildren<QAbstractButton *>().size(), 2);
    EXPECT_NEAR(segment->buttonWidth(), 160, 0.01);
}

} // namespace
