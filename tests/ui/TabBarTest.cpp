// The custom tab bar: slots, centre button, badges and the delegate.
#include <QTest>

#include "UiTestSupport.h"
#include "platform/widgets/BarItems.h"
#include "ui/XXTabBarView.h"

namespace {

// Writes down what the bar reports: each selection as a (from, to) pair and the number of presses
// on the centre button.
struct Calls : XXTabBarViewDelegate
{
    QList<QPair<int, int>> selections;
    int sends = 0;
    void tabBarViewDidSelectedButtonFrom(XXTabBarView *, int from, int to) override { selections << qMakePair(from, to); }
    void tabBarViewSendStatus(XXTabBarView *) override { ++sends; }
};

// Members are destroyed in reverse order, so the bar goes while its delegate, calls, still exists.
// The items are children of the bar and go with it.
class TabBarTest : public ManualClockTest
{
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        bar = std::make_unique<XXTabBarView>();
        bar->resize(320, 49);
        // The delegate is set before the first tab is added, because adding that tab selects it
        // and already reports (0, 0).
        bar->setDelegate(&calls);
        for (const char *title : {"找", "消息", "通讯录", "我"}) {
            auto *item = new TabBarItem(bar.get());
            item->setTitle(QString::fromUtf8(title));
            items << item;
            bar->addTabBarButtonWithItem(item);
        }
    }
    Calls calls;
    std::unique_ptr<XXTabBarView> bar;
    QList<TabBarItem *> items;
};

TEST_F(TabBarTest, FourTabsTakeTheOuterSlotsAroundTheCentreButton)
{
    QList<int> xs;
    for (XXTabBarButton *b : bar->tabBarButtons()) {
        xs << b->x();
        EXPECT_EQ(b->size(), QSize(64, 49));
    }
    // The width is split into five slots of 320 / 5 = 64. The middle one, from 128 to 192, is left
    // to the centre button, so the third tab jumps to 192.
    EXPECT_EQ(xs, (QList<int>{0, 64, 192, 256}));
    const QRect add = bar->addButton()->geometry();
    // QRect::center() works in whole numbers and could not give 24.5, so the centre is worked out
    // by hand.
    EXPECT_DOUBLE_EQ(add.x() + add.width() / 2.0, 160);
    EXPECT_DOUBLE_EQ(add.y() + add.height() / 2.0, 24.5);
    // Tags count the tabs alone; the centre button's slot takes no number.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->tabBarButtons().at(i)->tag(), i);
    // The title starts at 49 * 0.7 - 5 = 29.3 and takes the remaining 19.7 down to the lower edge.
    EXPECT_EQ(bar->tabBarButtons().first()->titleRect(), QRectF(0, 49 * 0.7 - 5, 64, 49 - (49 * 0.7 - 5)));
}

TEST_F(TabBarTest, FirstTabSelectsItselfAndPressesReportFromAndTo)
{
    EXPECT_EQ(calls.selections, (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons().first());
    QTest::mousePress(bar->tabBarButtons().at(2), Qt::LeftButton);
    QTest::mousePress(bar->tabBarButtons().at(2), Qt::LeftButton);
    // mid(1) drops the report made during SetUp. A second press on the selected tab is still
    // reported, as {2, 2}.
    EXPECT_EQ(calls.selections.mid(1), (QList<QPair<int, int>>{{0, 2}, {2, 2}}));
    EXPECT_TRUE(bar->tabBarButtons().at(2)->isSelected());
    EXPECT_FALSE(bar->tabBarButtons().at(0)->isSelected());
    EXPECT_EQ(calls.sends, 0);
}

TEST_F(TabBarTest, CentreButtonSendsOnlyOnRelease)
{
    QTest::mousePress(bar->addButton(), Qt::LeftButton);
    EXPECT_EQ(calls.sends, 0);
    QTest::mouseRelease(bar->addButton(), Qt::LeftButton);
    EXPECT_EQ(calls.sends, 1);
    // The centre button is no tab, so using it leaves the selection alone.
    EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons().first());
}

TEST_F(TabBarTest, BadgeFollowsTheItem)
{
    XXTabBarButton *tab = bar->tabBarButtons().at(1);
    XXBadgeButton *badge = tab->badgeButton();
    EXPECT_FALSE(badge->isVisible());
    // The badge can only count as visible once the bar is on screen.
    bar->show();
    items.at(1)->setBadgeValue(QStringLiteral("5"));
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->y(), 2);
    // The gap on the right stays 3. With a width of 18 in a 64 wide tab the badge starts at 43,
    // and a longer text makes it grow to the left.
    EXPECT_EQ(tab->width() - badge->x() - badge->width(), 3);
    EXPECT_EQ(badge->width(), 18); // short text keeps the image's width
    const QString wide = QStringLiteral("12345");
    items.at(1)->setBadgeValue(wide);
    EXPECT_EQ(badge->width(), qRound(QFontMetricsF(XXBadgeButton::badgeFont()).horizontalAdvance(wide) + 10));
    EXPECT_EQ(tab->width() - badge->x() - badge->width(), 3);
    // The value is optional: an empty string is still a value and keeps the badge, while nullopt
    // removes it.
    items.at(1)->setBadgeValue(QString());
    EXPECT_TRUE(badge->isVisible()); // an empty text shows an empty badge
    items.at(1)->setBadgeValue(std::nullopt);
    EXPECT_FALSE(badge->isVisible());
}

} // namespace
