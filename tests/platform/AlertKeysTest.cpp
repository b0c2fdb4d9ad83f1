// Alerts and action sheets hold the keyboard as desktop dialogs do.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "WidgetTestSupport.h"
#include "platform/widgets/ViewController.h"
#include "platform/widgets/WidgetAlertPresenter.h"

namespace {

// The modifier has a default, so a plain key can be written as {Qt::Key_Tab} in the case tables.
struct KeyStroke
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What a case opens: its answer lands in `answered` and `texts`.
using Opener = std::function<void(int &answered, QStringList &texts)>;

// Returns a function instead of opening the alert at once, so a table can hold many alerts and
// open them one at a time. The strings are copied into it.
Opener alertWith(const QStringList &buttons, const QStringList &fields = {})
{
    return [buttons, fields](int &answered, QStringList &texts) {
        AlertRequest request;
        request.message = QStringLiteral("确认要取消关注么？");
        request.buttons = buttons;
        request.textFieldPlaceholders = fields;
        // Writes through references to the caller's variables, which therefore have to live until
        // the overlay has closed.
        request.onButton = [&answered, &texts](int index, const QStringList &typed) {
            answered = index;
            texts = typed;
        };
        // The presenter is a temporary that is gone after this statement, while the alert stays
        // open and still answers.
        WidgetAlertPresenter().present(std::move(request));
    };
}

// Entries are numbered in the order destructive, others, cancel: 删除 is 0, 拍照 is 1 and 取消 is 2. A
// sheet has no text fields, so the second argument stays untouched.
Opener sheetWithCancel()
{
    return [](int &answered, QStringList &) {
        ActionSheetRequest request;
        request.destructiveTitle = QStringLiteral("删除");
        request.otherTitles = {QStringLiteral("拍照")};
        request.cancelTitle = QStringLiteral("取消");
        request.onButton = [&answered](int index) { answered = index; };
        WidgetActionSheetPresenter().present(std::move(request));
    };
}

// A screen with a button that has the focus when an overlay opens over it.
class AlertKeysTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // Has to come first, since the lines below use the window.
        WindowTest::SetUp();
        auto *screen = new ViewController;
        beneath = new QPushButton(QStringLiteral("已关注"), screen);
        beneath->setGeometry(0, 500, 160, 50);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathPresses; });
        window->setRootViewController(screen);
        window->show();
        // Qt reports a focus widget just for the active window, so without this setFocus would not
        // show in focusWidget().
        QApplication::setActiveWindow(window.get());
        beneath->setFocus();
    }
    // Action sheets are in this list too, and the oldest overlay comes first.
    QList<QWidget *> open() const { return WidgetAlertPresenter::openAlerts(window.get()); }
    // A key where the keyboard sends it: the focused widget.
    void press(const KeyStroke &stroke)
    {
        // The window is the fallback when nothing has the focus, so that a lost focus does not
        // turn into a null target.
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), stroke.key, stroke.modifiers);
    }

    QPushButton *beneath = nullptr;
    int beneathPresses = 0;
};

TEST_F(AlertKeysTest, EscapeCancelsReturnAcceptsAndNoKeyReachesTheScreenBeneath)
{
    const QStringList two = {QStringLiteral("取消"), QStringLiteral("是的")};
    const QStringList three = {QStringLiteral("取消"), QStringLiteral("拍照"), QStringLiteral("相册")};
    struct Case
    {
        const char *name;
        Opener opener;
        QList<KeyStroke> keys;
        // A case that stays open relies on the -1 that the loop puts into its own variable before
        // opening.
        int answered; // -1: still open
        QStringList texts = {};
    };
    // With two buttons the first Tab reaches button 0 and Shift+Tab reaches button 1, so a
    // following Space answers 0 or 1. Return presses the button that Tab reached, or else the last
    // one. The five Tabs go round two buttons more than once, which would show a focus that
    // escapes at the end.
    const Case cases[] = {
        {"one button: Escape", alertWith({QStringLiteral("好的")}), {{Qt::Key_Escape}}, 0},
        {"one button: Return", alertWith({QStringLiteral("好的")}), {{Qt::Key_Return}}, 0},
        {"two buttons: Escape is the first", alertWith(two), {{Qt::Key_Escape}}, 0},
        {"two buttons: Return is the last", alertWith(two), {{Qt::Key_Return}}, 1},
        {"two buttons: keypad Enter", alertWith(two), {{Qt::Key_Enter, Qt::KeypadModifier}}, 1},
        {"two buttons: Space twice does nothing", alertWith(two), {{Qt::Key_Space}, {Qt::Key_Space}}, -1},
        {"two buttons: Tab goes round the alert", alertWith(two),
         {{Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Tab}, {Qt::Key_Tab}}, -1},
        {"two buttons: Space presses the button Tab reached", alertWith(two), {{Qt::Key_Tab}, {Qt::Key_Space}}, 0},
        {"two buttons: Return presses the button Tab reached", alertWith(two), {{Qt::Key_Tab}, {Qt::Key_Return}}, 0},
        {"two buttons: Shift+Tab starts at the last", alertWith(two), {{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Space}}, 1},
        {"three buttons: Escape", alertWith(three), {{Qt::Key_Escape}}, 0},
        {"three buttons: Return", alertWith(three), {{Qt::Key_Return}}, 2},
        {"text field: typing then Return", alertWith(two, {QStringLiteral("备注")}),
         {{Qt::Key_A}, {Qt::Key_B}, {Qt::Key_Return}}, 1, {QStringLiteral("ab")}},
        {"text field: Escape", alertWith(two, {QStringLiteral("备注")}), {{Qt::Key_Escape}}, 0, {QString()}},
        {"sheet: Escape is its cancel entry", sheetWithCancel(), {{Qt::Key_Escape}}, 2},
        {"sheet: Return has no default entry", sheetWithCancel(), {{Qt::Key_Return}, {Qt::Key_Space}}, -1},
        {"sheet: Tab then Space picks the first entry", sheetWithCancel(), {{Qt::Key_Tab}, {Qt::Key_Space}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state, with the button beneath focused and no presses
        // counted.
        beneath->setFocus();
        beneathPresses = 0;
        int answered = -1;
        QStringList texts;
        c.opener(answered, texts);
        ASSERT_EQ(open().size(), 1);
        // An answered overlay may be deleted while keys are still being sent, and this pointer
        // then turns null. It is used below just while no answer has come.
        QPointer<QWidget> overlay = open().first();
        for (const KeyStroke &stroke : c.keys) {
            press(stroke);
            // Checked after each key, not once at the end, so that a focus that leaves the overlay
            // and comes back is also caught.
            if (answered < 0) {
                EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()) || overlay == QApplication::focusWidget())
                    << "the focus left the open overlay";
            }
        }
        EXPECT_EQ(beneathPresses, 0);
        EXPECT_EQ(answered, c.answered);
        if (c.answered >= 0) {
            EXPECT_EQ(texts, c.texts);
        }
        EXPECT_EQ(open().size(), c.answered < 0 ? 1 : 0);
        // An overlay left open would make the next case find two, so it is closed here through its
        // cancel button.
        if (c.answered < 0) {
            press({Qt::Key_Escape}); // every case's overlay has a cancel button
            EXPECT_TRUE(open().isEmpty());
        }
        EXPECT_EQ(QApplication::focusWidget(), beneath) << "the focus goes back when the overlay closes";
        // Carries out the deferred deletion of the closed overlay before the next case opens its
        // own.
        flushDeletes();
    }
}

// An alert raised from an open sheet answers first; each closing gives the focus back a level.
TEST_F(AlertKeysTest, TheNewestOverlayAnswersAndTheFocusComesBackThroughEach)
{
    int sheetAnswer = -1, alertAnswer = -1;
    QStringList texts;
    sheetWithCancel()(sheetAnswer, texts);
    alertWith({QStringLiteral("好的")})(alertAnswer, texts);
    // The alert does not replace the sheet; both stay in the list, and the sheet is the first
    // entry because it was opened first.
    ASSERT_EQ(open().size(), 2);
    QWidget *sheet = open().first();
    press({Qt::Key_Escape});
    EXPECT_EQ(alertAnswer, 0);
    EXPECT_EQ(sheetAnswer, -1);
    ASSERT_EQ(open().size(), 1);
    // The focus returns to the sheet itself and not to one of its entries, because no Tab had
    // chosen an entry before the alert opened.
    EXPECT_EQ(QApplication::focusWidget(), sheet);
    press({Qt::Key_Escape});
    // The second Escape reaches the sheet and picks its cancel entry, number 2.
    EXPECT_EQ(sheetAnswer, 2);
    EXPECT_TRUE(open().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), beneath);
    EXPECT_EQ(beneathPresses, 0);
}

// Keys sent at a widget under the overlay (whatever moved the focus there) are the overlay's.
TEST_F(AlertKeysTest, KeysAimedBeneathAnOpenAlertGoToTheAlert)
{
    int answered = -1;
    QStringList texts;
    alertWith({QStringLiteral("取消"), QStringLiteral("是的")})(answered, texts);
    // Sent straight to the button instead of through press(), which would follow the focus. Space
    // would normally click this button; handed to the alert it does nothing, since no Tab has
    // reached one of the alert's buttons.
    QTest::keyClick(beneath, Qt::Key_Space);
    EXPECT_EQ(beneathPresses, 0);
    EXPECT_EQ(answered, -1);
    // Escape takes the same way round and answers with the alert's first button, so the key is
    // passed on and not just swallowed.
    QTest::keyClick(beneath, Qt::Key_Escape);
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(open().isEmpty());
}

// A presented screen covers the window as an alert does: keys and Tab stay on it.
TEST_F(AlertKeysTest, APresentedScreenHoldsTheKeysUntilItIsDismissed)
{
    auto *presented = new ViewController;
    auto *field = new QLineEdit(presented);
    field->setGeometry(10, 100, 200, 30);
    auto *done = new QPushButton(QStringLiteral("完成"), presented);
    done->setGeometry(10, 140, 100, 30);
    window->rootViewController()->presentViewController(presented, false);
    // Space would press the button beneath if it still had the focus or still received keys.
    press({Qt::Key_Space});
    press({Qt::Key_Return});
    EXPECT_EQ(beneathPresses, 0);
    // The presented screen has two widgets that take the focus, so the third Tab has to wrap round
    // instead of moving to the screen below.
    for (int i = 0; i < 3; ++i) {
        press({Qt::Key_Tab});
        EXPECT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget() == done);
    }
    field->setFocus();
    // Typing shows that keys meant for the presented screen still arrive and are not held back
    // with the others.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
    EXPECT_EQ(field->text(), QStringLiteral("ok"));
    presented->dismissViewController(false);
    // Dismissing must give the focus back to the widget that had it before, as closing an alert
    // does.
    EXPECT_EQ(QApplication::focusWidget(), beneath);
    EXPECT_EQ(beneathPresses, 0);
}

} // namespace
