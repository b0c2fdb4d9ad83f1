// Screens, navigation, tabs, presentation and screen-owned timers.
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "WidgetTestSupport.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/TabBarController.h"

namespace {

// Records its lifecycle calls into a shared log.
class LoggingScreen : public ViewController
{
public:
    LoggingScreen(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
        setTitle(m_name);
    }
    ~LoggingScreen() override { *m_log << m_name + ":deleted"; }

protected:
    void viewDidLoad() override { *m_log << m_name + ":load"; }
    void viewWillAppear(bool) override { *m_log << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ":didDisappear"; }

private:
    QString m_name;
    QStringList *m_log;
};

class WidgetNavigationTest : public WindowTest
{
protected:
    QStringList log;
};

TEST_F(WidgetNavigationTest, PushAndPopDriveTheLifecycleAndReleasePoppedScreens)
{
    auto *root = new LoggingScreen("root", &log);
    auto *nav = new NavigationController(root);
    window->setRootViewController(nav);
    window->show();
    EXPECT_EQ(log, (QStringList{"root:load", "root:willAppear", "root:didAppear"}));
    EXPECT_EQ(nav->navigationBar()->titleText(), "root");
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());

    log.clear();
    QPointer<LoggingScreen> detail = new LoggingScreen("detail", &log);
    nav->pushViewController(detail);
    EXPECT_EQ(log, (QStringList{"detail:load", "root:willDisappear", "detail:willAppear", "root:didDisappear", "detail:didAppear"}));
    EXPECT_EQ(detail->navigationController(), nav);
    EXPECT_EQ(detail->geometry(), QRect(0, 64, 320, 568 - 64));
    EXPECT_TRUE(nav->navigationBar()->backButton()->isVisible());
    EXPECT_EQ(nav->navigationBar()->titleText(), "detail");

    log.clear();
    QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"detail:willDisappear", "root:willAppear", "detail:didDisappear", "root:didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1);
    flushDeletes();
    EXPECT_TRUE(detail.isNull());
}

TEST_F(WidgetNavigationTest, PopToRootReleasesEveryScreenAbove)
{
    auto *nav = new NavigationController(new LoggingScreen("a", &log));
    window->setRootViewController(nav);
    window->show();
    QPointer<ViewController> b = new LoggingScreen("b", &log);
    QPointer<ViewController> c = new LoggingScreen("c", &log);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    log.clear();
    nav->popToRootViewController();
    EXPECT_EQ(nav->viewControllers().size(), 1);
    EXPECT_TRUE(log.contains("c:willDisappear"));
    EXPECT_FALSE(log.contains("b:willAppear")); // the middle screen never shows
    EXPECT_TRUE(log.contains("a:didAppear"));
    flushDeletes();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());
    // Popping the root does nothing.
    EXPECT_EQ(nav->popViewController(), nullptr);
}

TEST_F(WidgetNavigationTest, BarItemsFollowTheTopScreen)
{
    auto *root = new LoggingScreen("root", &log);
    auto *nav = new NavigationController(root);
    window->setRootViewController(nav);
    window->show();
    int taps = 0;
    root->setRightBarButtonItem({QStringLiteral("保存"), {}, [&] { ++taps; }, {}});
    ASSERT_EQ(nav->navigationBar()->rightButtons().size(), 1);
    QTest::mouseClick(nav->navigationBar()->rightButtons().first(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    auto *next = new LoggingScreen("next", &log);
    next->navigationItem().hidesBackButton = true;
    nav->pushViewController(next);
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());
    EXPECT_TRUE(nav->navigationBar()->rightButtons().isEmpty());
}

TEST_F(WidgetNavigationTest, TabsSwitchAppearanceAndFollowTheirItems)
{
    auto *tabs = new TabBarController;
    auto *one = new LoggingScreen("one", &log);
    auto *two = new LoggingScreen("two", &log);
    tabs->setViewControllers({one, two});
    window->setRootViewController(tabs);
    window->show();
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(log.contains("one:didAppear"));
    EXPECT_FALSE(log.contains("two:load"));
    log.clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(log, (QStringList{"two:load", "one:willDisappear", "two:willAppear", "one:didDisappear", "two:didAppear"}));
    EXPECT_EQ(two->tabBarController(), tabs);
    EXPECT_EQ(two->geometry().height(), 568 - 49);
    two->tabBarItem()->setBadgeValue(QStringLiteral("3"));
    EXPECT_TRUE(tabs->tabButtons().at(1)->text().contains("3"));
}

TEST_F(WidgetNavigationTest, PresentedScreenCoversTheWindowUntilDismissed)
{
    auto *root = new LoggingScreen("root", &log);
    window->setRootViewController(root);
    window->show();
    log.clear();
    QPointer<LoggingScreen> modal = new LoggingScreen("modal", &log);
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(modal->geometry(), window->rect());
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_TRUE(log.contains("root:didDisappear"));
    log.clear();
    modal->dismissViewController();
    EXPECT_TRUE(log.contains("modal:didDisappear"));
    EXPECT_TRUE(log.contains("root:didAppear"));
    flushDeletes();
    EXPECT_TRUE(modal.isNull());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(WidgetNavigationTest, ScreenTimersStopWhenTheScreenGoes)
{
    auto *screen = new LoggingScreen("timed", &log);
    int repeats = 0, once = 0;
    screen->startScreenTimer(6000, true, [&] { ++repeats; });
    screen->startScreenTimer(1000, false, [&] { ++once; });
    advance(12000);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(screen->activeScreenTimerCount(), 1);
    delete screen;
    advance(60000);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(m_clock->activeCount(), 0);
}

TEST(WidgetTimerSource, FiresDueTimersInTimeOrderAndRepeats)
{
    ManualTimerSource clock;
    QStringList fired;
    clock.start(300, false, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
    const int rep = clock.start(200, true, [&] { fired << QStringLiteral("r@%1").arg(clock.nowMs()); });
    clock.start(100, false, [&] { fired << QStringLiteral("a@%1").arg(clock.nowMs()); });
    clock.advance(450);
    EXPECT_EQ(fired, (QStringList{"a@100", "r@200", "b@300", "r@400"}));
    EXPECT_EQ(clock.nowMs(), 450);
    clock.stop(rep);
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 4);
}

} // namespace
