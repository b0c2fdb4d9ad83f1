// Screens, navigation, tabs, presentation and screen-owned timers.
#include <QLabel>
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
    // The log is borrowed and must outlive the screen, because the destructor writes to it too.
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
    // Shared by all logging screens of a test, so it shows how their calls interleave. The window
    // is torn down and deferred deletes are flushed before this member goes, so late ":deleted"
    // entries still have somewhere to land.
    QStringList log;
};

TEST_F(WidgetNavigationTest, PushAndPopDriveTheLifecycleAndReleasePoppedScreens)
{
    auto *root = new LoggingScreen("root", &log);
    auto *nav = new NavigationController(root);
    window->setRootViewController(nav);
    window->show();
    // Comparing the whole list makes an extra, missing or reordered call fail, not just an absent
    // one.
    EXPECT_EQ(log, (QStringList{"root:load", "root:willAppear", "root:didAppear"}));
    EXPECT_EQ(nav->navigationBar()->titleText(), "root");
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());

    log.clear();
    // QPointer turns null when the object is destroyed, so the release can be checked without
    // touching freed memory.
    QPointer<LoggingScreen> detail = new LoggingScreen("detail", &log);
    nav->pushViewController(detail);
    // The new screen loads before the old one hears anything; then both "will" calls come before
    // both "did" calls, the leaving screen first in each pair.
    EXPECT_EQ(log, (QStringList{"detail:load", "root:willDisappear", "detail:willAppear", "root:didDisappear", "detail:didAppear"}));
    EXPECT_EQ(detail->navigationController(), nav);
    // The window is 320 by 568 and the bar takes the top 64, which leaves the screen a height of
    // 504.
    EXPECT_EQ(detail->geometry(), QRect(0, 64, 320, 568 - 64));
    EXPECT_TRUE(nav->navigationBar()->backButton()->isVisible());
    EXPECT_EQ(nav->navigationBar()->titleText(), "detail");

    log.clear();
    QTest::mouseClick(nav->navigationBar()->backButton(), Qt::LeftButton);
    // There is no "detail:deleted" here: the popped screen is still alive when the click returns
    // and goes only with the deferred deletes flushed below.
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
    // Drops the entries of the two pushes, in which "b:willAppear" is expected, so the checks
    // below see the pop alone.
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
    // Set while the root is already showing, so the bar has to pick up the change without a push
    // or pop. The third member is the action run by a tap.
    root->setRightBarButtonItem({QStringLiteral("保存"), {}, [&] { ++taps; }, {}});
    ASSERT_EQ(nav->navigationBar()->rightButtons().size(), 1);
    QTest::mouseClick(nav->navigationBar()->rightButtons().first(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    auto *next = new LoggingScreen("next", &log);
    // Set before the push. A root lies beneath this screen, so the back button would show without
    // the flag.
    next->navigationItem().hidesBackButton = true;
    nav->pushViewController(next);
    EXPECT_FALSE(nav->navigationBar()->backButton()->isVisible());
    // The new top screen has no items of its own, and the root's button must not stay behind.
    EXPECT_TRUE(nav->navigationBar()->rightButtons().isEmpty());
}

// Titles in the app's large bar font: one that fits is centred on the bar; one that does not
// is cut short with an ellipsis in the room between the bar's buttons, never clipped and
// never under a button.
TEST_F(WidgetNavigationTest, LongTitlesAreElidedClearOfTheBarButtons)
{
    // A reference to the look shared by navigation bars, so the old font is saved here and put
    // back at the end, or later tests would measure with this one.
    NavigationBar::Appearance &look = NavigationBar::appearance();
    const QFont before = look.titleFont;
    QFont large(QStringLiteral("HelveticaNeue-CondensedBlack"));
    large.setPointSizeF(21);
    large.setBold(true);
    look.titleFont = large;
    // A case with neither flag set may fit or not, depending on the fonts installed; the loop then
    // judges it by the text actually shown.
    struct Case
    {
        QString title;
        QString rightButton; // none when empty
        bool shortTitle;     // fits centred in any font
        bool longTitle;      // fits in no font
    };
    const Case cases[] = {
        {QStringLiteral("名片"), {}, true, false},
        {QStringLiteral("面对面交换名片"), {}, false, false}, // the card room, beside "返回"
        {QStringLiteral("面对面交换名片"), QStringLiteral("完成"), false, false},
        {QStringLiteral("这是一个非常非常长的群组名称一直写到屏幕外面"), QStringLiteral("设置"), false, true},
    };
    auto *nav = new NavigationController(new LoggingScreen("交换名片", &log));
    window->setRootViewController(nav);
    window->show();
    NavigationBar *bar = nav->navigationBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + c.rightButton.toStdString());
        auto *screen = new ViewController;
        screen->setTitle(c.title);
        if (!c.rightButton.isEmpty())
            screen->setRightBarButtonItem({c.rightButton, {}, [] {}, {}});
        nav->pushViewController(screen, false);
        // The label holds the text as drawn, possibly cut, while titleText() keeps the full title;
        // the checks below compare the two.
        const auto *title = bar->findChild<QLabel *>(QStringLiteral("navigationTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(bar->titleText(), c.title);
        const QFontMetrics metrics(title->font());
        const QString shown = title->text();
        // Drawn whole inside the label: nothing clipped at either end.
        EXPECT_LE(metrics.horizontalAdvance(shown), title->width()) << shown.toStdString();
        if (c.shortTitle) {
            EXPECT_EQ(shown, c.title);
            // The tolerance covers whole-pixel rounding: a label from 100 with width 120 ends at
            // 219, so its centre is 159 on a bar whose middle is 160.
            EXPECT_NEAR(title->geometry().center().x(), bar->width() / 2, 1);
        }
        // The second condition brings in the undecided cases when this font had them cut.
        if (c.longTitle || shown != c.title) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // With the ellipsis taken off, the rest must be the unchanged start of the title:
            // "面对面…" leaves "面对面".
            EXPECT_TRUE(c.title.startsWith(shown.chopped(1)));
            EXPECT_GE(shown.size(), 3); // more than the ellipsis: the room is used
        }
        EXPECT_FALSE(title->geometry().intersects(bar->backButton()->geometry()));
        for (const QPushButton *button : bar->rightButtons())
            EXPECT_FALSE(title->geometry().intersects(button->geometry()));
        // Back to the root, so each case is pushed from the same depth with the same back button.
        nav->popViewController(false);
    }
    look.titleFont = before;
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
    // A tab's screen is loaded on first selection, not when it is handed over.
    EXPECT_FALSE(log.contains("two:load"));
    log.clear();
    tabs->setSelectedIndex(1);
    // The same order as a push: load, then the "will" pair, then the "did" pair, leaving screen
    // first.
    EXPECT_EQ(log, (QStringList{"two:load", "one:willDisappear", "two:willAppear", "one:didDisappear", "two:didAppear"}));
    EXPECT_EQ(two->tabBarController(), tabs);
    // Only the 49 of the tab bar is taken off, giving 519; with no navigation controller around it
    // there is no top bar to subtract.
    EXPECT_EQ(two->geometry().height(), 568 - 49);
    two->tabBarItem()->setBadgeValue(QStringLiteral("3"));
    // The badge was set after the button was built, so the button must follow its item. Only
    // containment is checked, as the text may hold more than the badge.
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
    // The completion has run by the time the call returns, even though animation was asked for.
    EXPECT_TRUE(presented);
    // Unlike a pushed screen, which starts at 64, a presented one takes the whole window.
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
    // Never placed in a window: screen timers depend on the screen's lifetime, not on its being
    // shown.
    auto *screen = new LoggingScreen("timed", &log);
    int repeats = 0, once = 0;
    screen->startScreenTimer(6000, true, [&] { ++repeats; });
    screen->startScreenTimer(1000, false, [&] { ++once; });
    advance(12000);
    // The repeating timer fires at 6000 and 12000; a timer due exactly at the end of the advance
    // counts.
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(once, 1);
    // The one-shot has dropped out after firing, which leaves the repeating one.
    EXPECT_EQ(screen->activeScreenTimerCount(), 1);
    delete screen;
    advance(60000);
    EXPECT_EQ(repeats, 2);
    // Shows that the timer was taken off the clock itself, not merely kept from calling back.
    EXPECT_EQ(m_clock->activeCount(), 0);
}

TEST(WidgetTimerSource, FiresDueTimersInTimeOrderAndRepeats)
{
    ManualTimerSource clock;
    QStringList fired;
    // Started in the order 300, 200, 100, so firing in start order would be caught.
    clock.start(300, false, [&] { fired << QStringLiteral("b@%1").arg(clock.nowMs()); });
    const int rep = clock.start(200, true, [&] { fired << QStringLiteral("r@%1").arg(clock.nowMs()); });
    clock.start(100, false, [&] { fired << QStringLiteral("a@%1").arg(clock.nowMs()); });
    clock.advance(450);
    // Each callback reads its own due time, not the 450 the clock ends on, so advance() must step
    // the clock from one timer to the next. The repeating timer's next turn would be 600.
    EXPECT_EQ(fired, (QStringList{"a@100", "r@200", "b@300", "r@400"}));
    EXPECT_EQ(clock.nowMs(), 450);
    clock.stop(rep);
    // Runs to 1450; unstopped, the repeating timer would add firings at 600, 800, 1000, 1200 and
    // 1400.
    clock.advance(1000);
    EXPECT_EQ(fired.size(), 4);
}

} // namespace
