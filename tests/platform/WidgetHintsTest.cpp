// Progress hints, the two-second text hint, alerts and action sheets.
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "WidgetTestSupport.h"
#include "platform/Alerts.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "support/CriticalLog.h"

namespace {

// Gives each test a shown window with one screen as its root, on top of what WindowTest sets up.
class WidgetHintsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        screen = new ViewController;
        window->setRootViewController(screen);
        window->show();
    }
    void TearDown() override
    {
        // The screen size is static and one test changes it, so it goes back to 320 x 568 for the
        // tests that follow.
        PhoneScreen::setSize(320, 568);
        WindowTest::TearDown();
    }
    QList<ProgressHud *> hints() const { return ProgressHud::hudsIn(window.get()); }

    ViewController *screen = nullptr;
};

TEST_F(WidgetHintsTest, TextHintSitsBelowTheCentreAndGoesAfterTwoSeconds)
{
    screen->showHint(QStringLiteral("已保存"));
    ASSERT_EQ(hints().size(), 1);
    ProgressHud *hint = hints().first();
    EXPECT_EQ(hint->mode(), ProgressHud::Mode::Text);
    EXPECT_FALSE(hint->userInteractionEnabled()); // touches go through to the screen
    // Half of 568 is 284, so the centre of the box is expected at 434.
    EXPECT_DOUBLE_EQ(hint->bezelRect().center().y(), 568 / 2.0 + 150);
    // Becomes null when the hint is deleted, so the test can tell a hidden hint from one that is
    // gone.
    QPointer<ProgressHud> watch(hint);
    // Stops one millisecond short of two seconds, so the next step pins the exact moment. Hiding
    // and deleting are separate: at 2000 the hint no longer counts as showing but still exists
    // until its fade is over.
    advance(1999);
    EXPECT_TRUE(watch && watch->isShowing());
    advance(1);
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->isShowing());
    advance(400); // the fade
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
}

// A given offset is measured from 200 below the centre on a 568 screen and from 150 on others: -50
// gives 150 and 100, and 0 on 568 gives 200. Without an offset the hint sits 150 below on both.
TEST_F(WidgetHintsTest, HintOffsetsOnFourInchAndOtherScreens)
{
    struct Case
    {
        int screenHeight;
        std::optional<double> yOffset;
        double below;
    };
    const Case cases[] = {{568, std::nullopt, 150}, {667, std::nullopt, 150}, {568, -50, 150}, {667, -50, 100}, {568, 0, 200}};
    for (const Case &c : cases) {
        // Both are needed: one sets the size that the app takes for the phone's screen, the other
        // the window in which the box is laid out.
        PhoneScreen::setSize(320, c.screenHeight);
        window->resize(320, c.screenHeight);
        if (c.yOffset)
            screen->showHint(QStringLiteral("提示"), *c.yOffset);
        else
            screen->showHint(QStringLiteral("提示"));
        ProgressHud *hint = hints().last();
        EXPECT_DOUBLE_EQ(hint->bezelRect().center().y() - c.screenHeight / 2.0, c.below)
            << c.screenHeight << " " << c.yOffset.value_or(-1);
        // Hidden without animation, so no fading hint is left over when the next row looks for its
        // own.
        hint->hide(false);
    }
}

// The first starts at 0 and ends at 2000; the second starts at 500 and ends at 2500. At 2000 one
// is left although the first may still be fading, so the list must leave out hints on their way
// out.
TEST_F(WidgetHintsTest, TwoHintsEachGoTwoSecondsAfterTheirOwnStart)
{
    screen->showHint(QStringLiteral("一"));
    advance(500);
    screen->showHint(QStringLiteral("二"));
    EXPECT_EQ(hints().size(), 2);
    advance(1500);
    ASSERT_EQ(hints().size(), 1);
    EXPECT_EQ(hints().first()->labelText(), QStringLiteral("二"));
    advance(500);
    EXPECT_TRUE(hints().isEmpty());
}

TEST_F(WidgetHintsTest, SecondProgressHintReplacesTheFirstOnScreen)
{
    screen->hideHud(); // nothing shown: nothing happens
    screen->showHudInView(screen, QStringLiteral("正在加载..."));
    QPointer<ProgressHud> first = screen->HUD();
    screen->showHudInView(screen, QStringLiteral("正在登录..."));
    // The replaced hint may be deleted already or just hidden; either is accepted, as long as it
    // is not showing.
    EXPECT_TRUE(!first || !first->isShowing());
    EXPECT_EQ(ProgressHud::hudsIn(screen).size(), 1);
    screen->hideHud();
    advance(400);
    EXPECT_TRUE(ProgressHud::hudsIn(screen).isEmpty());
}

// The hint sits in the window, not in the screen that asked for it, so deleting the screen's own
// children would not remove it. It must go at once, with no time advanced for a fade.
TEST_F(WidgetHintsTest, ProgressHintOverAnotherViewGoesWithItsScreen)
{
    auto *owner = new ViewController(window.get());
    owner->showHudInView(window.get(), QStringLiteral("请稍候"));
    EXPECT_EQ(ProgressHud::hudsIn(window.get()).size(), 1);
    delete owner; // e.g. popped while its request was still out
    EXPECT_TRUE(ProgressHud::hudsIn(window.get()).isEmpty());
}

TEST_F(WidgetHintsTest, AlertReportsTheTappedButtonAndTheTypedTexts)
{
    WidgetAlertPresenter presenter;
    int tapped = -1;
    QStringList texts;
    AlertRequest request;
    request.title = QStringLiteral("修改备注");
    request.buttons = {QStringLiteral("取消"), QStringLiteral("确定")};
    request.textFieldPlaceholders = {QStringLiteral("备注")};
    // Writes to the test's locals by reference, so the alert has to be answered before the test
    // returns.
    request.onButton = [&](int index, const QStringList &fields) {
        tapped = index;
        texts = fields;
    };
    // Returns while the alert is still open, which lets the test type into it and tap it
    // afterwards.
    presenter.present(request);
    auto open = WidgetAlertPresenter::openAlerts(window.get());
    ASSERT_EQ(open.size(), 1);
    open.first()->findChild<QLineEdit *>()->setText(QStringLiteral("老王"));
    // Buttons count from 0 in the order given, so 1 is the confirming one. The text typed above
    // must arrive in the same callback, one entry for each field.
    EXPECT_TRUE(WidgetAlertPresenter::tapButton(open.first(), 1));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("老王")});
    EXPECT_TRUE(WidgetAlertPresenter::openAlerts(window.get()).isEmpty());
}

// A polling screen during an outage: every failed poll raises the network alert. While one
// is open no second is stacked on it; tapping OK closes it and the log counts the failures
// once. Other alerts still show, and an alert lost with its window does not hold back the
// next one.
TEST_F(WidgetHintsTest, RepeatedNetworkAlertsShowOnceAndAreCountedOnce)
{
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    const QString network = QStringLiteral("网络错误,请检查您的网络是否设置正确");
    LogLines log;
    // The first call opens the alert and the other eleven only add to its count, so the log line
    // speaks of 12.
    for (int poll = 0; poll < 12; ++poll)
        showAlertWithMessageOnce(network);
    auto open = WidgetAlertPresenter::openAlerts(window.get());
    ASSERT_EQ(open.size(), 1);
    auto *ok = open.first()->findChild<QPushButton *>();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // A real mouse click instead of tapButton, so the button's own signal path is covered as well.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(WidgetAlertPresenter::openAlerts(window.get()).isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("stood for 12 failures")), 1);

    showAlertWithMessageOnce(network); // the outage goes on after OK: shown again
    // The plain call is not held back by the open network alert, which makes two.
    showAlertWithMessage(QStringLiteral("名片已发送"));
    EXPECT_EQ(WidgetAlertPresenter::openAlerts(window.get()).size(), 2);

    // The old window is destroyed without an answer to its alerts. If the network alert still
    // counted as open, the call below would show nothing in the new window.
    window = std::make_unique<PhoneWindow>(); // the open alert goes with its window
    window->show();
    showAlertWithMessageOnce(network);
    EXPECT_EQ(WidgetAlertPresenter::openAlerts(window.get()).size(), 1);
    // Puts a recording presenter in place, so alerts raised by later tests open no widgets.
    Alerts::install(std::make_shared<RecordingAlertPresenter>());
}

TEST(WidgetActionSheet, IndexesCountDestructiveFirstAndCancelLast)
{
    ActionSheetRequest r;
    r.destructiveTitle = QStringLiteral("删除");
    r.otherTitles = {QStringLiteral("拍照"), QStringLiteral("相册")};
    r.cancelTitle = QStringLiteral("取消");
    // The destructive button is 0, the two others are 1 and 2, and cancel comes last at 3.
    EXPECT_EQ(r.buttonTitles(), (QStringList{"删除", "拍照", "相册", "取消"}));
    EXPECT_EQ(r.cancelIndex(), 3);
    // Empty titles take up no index: the first of the others moves to 0, and with no cancel button
    // its index is -1.
    r.destructiveTitle.clear();
    r.cancelTitle.clear();
    EXPECT_EQ(r.cancelIndex(), -1);

    RecordingActionSheetPresenter sheets;
    int answer = -1;
    r.onButton = [&](int i) { answer = i; };
    sheets.present(r);
    EXPECT_TRUE(sheets.answer(1));
    EXPECT_EQ(answer, 1);
    // The first answer closes the sheet, so a second one finds nothing and reports false.
    EXPECT_FALSE(sheets.answer(0));
}

} // namespace

namespace {

TEST(WidgetProgressHud, ATouchBlockingHintKeepsTapsFromTheScreen)
{
    QWidget screen;
    screen.resize(320, 568);
    int taps = 0;
    auto *button = new QPushButton(QStringLiteral("登录"), &screen);
    button->setGeometry(100, 400, 120, 44);
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });
    screen.show();
    auto *hud = ProgressHud::showHudAddedTo(&screen, false);
    // Sent to the window and not to the button, so Qt works out which widget lies under the point.
    // A click given straight to the button would pass by the hint. (160, 422) is the middle of the
    // button.
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(160, 422));
    EXPECT_EQ(taps, 0);
    // Same hint, same point: only the switch differs, so the tap that now gets through shows that
    // the switch decides it.
    hud->setUserInteractionEnabled(false); // a text hint lets touches through
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {}, QPoint(160, 422));
    EXPECT_EQ(taps, 1);
}

} // namespace
