// The input toolbar, its emoji input, the keyboard and the more panel.
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "chat/IMChatBarMoreView.h"
#include "chat/IMMessageToolBar.h"
#include "chat/XHMessageTextView.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/PhoneScreen.h"

#include <gtest/gtest.h>

#include "ChatTestSupport.h"

namespace {
// Drives the input toolbar inside a shown 320 by 568 host widget, through direct calls, key
// presses and posted keyboard notifications, and checks the bar's height, text field and panels
// afterwards. The delegate stores the reported heights and sent texts in call order, so a missing
// or repeated report shows up as a wrong list. The heights add up in one way throughout: a field
// 36 high gives a bar of 46, and an open panel or keyboard adds its own height to that.
class Heights : public IMMessageToolBarDelegate
{
public:
    void didChangeFrameToHeight(double height) override { heights << height; }
    void didSendText(const QString &text) override { sent << text; }
    QList<double> heights;
    QStringList sent;
};

// A code above U+FFFF becomes two QChars, a surrogate pair, so deleting one such character has to
// take two units from the string.
QString emoji(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

class ChatToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PhoneScreen::setSize(320, 568);
        host.resize(320, 568);
        // The rectangle asks for a height of 30, yet the tests expect the bar to start at 46.
        bar = new IMMessageToolBar(QRect(0, 568 - 30, 320, 30), &host);
        bar->setDelegate(&delegate);
        host.show();
    }
    QWidget host;
    IMMessageToolBar *bar = nullptr;
    Heights delegate;
};
} // namespace

TEST_F(ChatToolbarTest, HeightLimits)
{
    EXPECT_EQ(bar->height(), 46);
    const int bottom = bar->y() + bar->height();
    // A request for 300 is cut down to 200, the largest height the field may take.
    bar->setMaxTextInputViewHeight(300);
    EXPECT_EQ(bar->maxTextInputViewHeight(), 200);
    bar->willShowInputTextViewToHeight(20);
    EXPECT_EQ(bar->height(), 46) << "below 36 counts as 36: no change";
    EXPECT_TRUE(delegate.heights.isEmpty());
    // 500 is limited to 200, so the bar gains 200 - 36 = 164 and ends at 210, with a single report
    // to the delegate.
    bar->willShowInputTextViewToHeight(500);
    EXPECT_EQ(bar->height(), 46 + 200 - 36);
    EXPECT_EQ(bar->y() + bar->height(), bottom) << "the bottom edge stays";
    EXPECT_EQ(delegate.heights, QList<double>{210});
}

TEST_F(ChatToolbarTest, TheFieldGrowsWithWhatIsTypedUpToItsMaximumThenScrolls)
{
    XHMessageTextView *field = bar->inputTextView();
    const int bottom = bar->y() + bar->height();
    field->setFocus();
    typeText(field, QStringLiteral("你好"));
    EXPECT_EQ(bar->height(), 46) << "one line fits the first height";

    // A long line wraps: the field grows to show every wrapped line.
    typeText(field, QStringLiteral("展会明天上午九点开馆，请提前到达南门集合领取参展证件和资料"));
    const int wrapped = bar->height();
    EXPECT_GT(wrapped, 46);
    // A scroll bar maximum of 0 means that the whole text fits in the viewport.
    EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "nothing hidden below the maximum";
    EXPECT_EQ(bar->y() + bar->height(), bottom) << "the bar grows upwards";

    // Each Shift+Return line grows it again, up to the maximum; then the field scrolls.
    int previous = wrapped;
    for (int line = 0; line < 12; ++line) {
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        typeText(field, QStringLiteral("第%1行").arg(line));
        // Growth is checked while the bar is below 210. Once it is there, a further line adds no
        // height and goes into the scroll range instead.
        if (bar->height() < 46 + 200 - 36) {
            EXPECT_GT(bar->height(), previous) << line;
            EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << line;
        }
        previous = bar->height();
    }
    EXPECT_EQ(bar->height(), 46 + 200 - 36);
    EXPECT_EQ(field->height(), 200);
    EXPECT_GT(field->verticalScrollBar()->maximum(), 0) << "past the maximum the field scrolls";
    ASSERT_FALSE(delegate.heights.isEmpty());
    EXPECT_EQ(delegate.heights.last(), 210);

    // Sending empties the field and the bar returns to its first height.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(delegate.sent.size(), 1);
    // The line counter starts at 0, so the twelfth and last line is number 11.
    EXPECT_TRUE(delegate.sent[0].endsWith(QStringLiteral("第11行")));
    EXPECT_EQ(bar->height(), 46);
}

TEST_F(ChatToolbarTest, EmojiDeleteRemovesWholeCharacters)
{
    struct Case
    {
        QString before;
        QString after;
    };
    // Delete takes the last character of the text: a surrogate pair goes as one, the third case
    // loses just its "c", and an empty field stays empty.
    const Case cases[] = {
        {"ab" + emoji(0x1F60A), "ab"},  // a panel emoji
        {"ab" + emoji(0x1F600), "ab"},  // typed outside the panel
        {"a" + emoji(0x1F44D) + "c", "a" + emoji(0x1F44D)},
        {"x", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        bar->inputTextView()->setPlainText(c.before);
        bar->selectedFacialView(QString(), true);
        EXPECT_EQ(bar->inputTextView()->toPlainText(), c.after) << c.before.toStdString();
    }
    bar->inputTextView()->clear();
    bar->selectedFacialView(emoji(0x1F60A), false);
    bar->selectedFacialView(emoji(0x1F60A), false);
    EXPECT_EQ(bar->inputTextView()->toPlainText(), emoji(0x1F60A) + emoji(0x1F60A));
    bar->sendFace();
    EXPECT_EQ(delegate.sent, QStringList{emoji(0x1F60A) + emoji(0x1F60A)});
    EXPECT_TRUE(bar->inputTextView()->toPlainText().isEmpty());
    bar->sendFace();
    EXPECT_EQ(delegate.sent.size(), 1) << "an empty field sends nothing";
}

TEST_F(ChatToolbarTest, FollowsTheKeyboardAndThePanels)
{
    // Plays the system keyboard: the bar learns of it from the begin and end frames in the
    // notification.
    auto post = [](const QRect &begin, const QRect &end) {
        NotificationCenter::defaultCenter().post(IMMessageToolBar::keyboardWillChangeFrameNotification(), {},
                                                 {{QStringLiteral("beginFrame"), begin}, {QStringLiteral("endFrame"), end}});
    };
    // The end frame starts at y 352, so 568 - 352 = 216 of the screen is covered and the bar
    // becomes 262 high.
    post(QRect(0, 568, 320, 216), QRect(0, 352, 320, 216));
    EXPECT_EQ(bar->height(), 46 + 216);
    EXPECT_TRUE(bar->isShowButtomView());
    post(QRect(0, 352, 320, 216), QRect(0, 316, 320, 252)); // another input language
    EXPECT_EQ(bar->height(), 46 + 252);
    // An end frame at y 568 lies wholly below the screen, which counts as a hidden keyboard.
    post(QRect(0, 316, 320, 252), QRect(0, 568, 320, 252));
    EXPECT_EQ(bar->height(), 46);
    EXPECT_EQ(delegate.heights, (QList<double>{262, 298, 46}));

    bar->buttonAction(bar->faceButton());
    EXPECT_EQ(bar->activityButtomView(), bar->faceView());
    EXPECT_EQ(bar->height(), 46 + 200);
    bar->buttonAction(bar->moreButton());
    EXPECT_EQ(bar->activityButtomView(), bar->moreView());
    EXPECT_FALSE(bar->faceButton()->property("selected").toBool());

    bar->buttonAction(bar->styleChangeButton());
    // isVisibleTo(bar) asks about visibility inside the bar, whatever the state of the host
    // window.
    EXPECT_TRUE(bar->recordButton()->isVisibleTo(bar));
    EXPECT_FALSE(bar->inputTextView()->isVisibleTo(bar));
    EXPECT_EQ(bar->height(), 46);
    bar->buttonAction(bar->faceButton());
    EXPECT_FALSE(bar->recordButton()->isVisibleTo(bar)) << "the emoji panel leaves voice mode";
    EXPECT_FALSE(bar->styleChangeButton()->property("selected").toBool());
}

TEST(ChatMorePanelTest, ButtonsAndHeightByType)
{
    // The type sets the height, not the rectangle: 80 becomes 150 here, and 100 becomes 80 for a
    // group. Buttons stand 74 apart from x 24, and the fifth starts a second row at y 80.
    IMChatBarMoreView single(QRect(0, 46, 320, 80), IMChatBarMoreView::SingleChat);
    EXPECT_EQ(single.height(), 150);
    EXPECT_EQ(single.photoButton()->pos(), QPoint(24, 10));
    EXPECT_EQ(single.locationButton()->pos(), QPoint(98, 10));
    EXPECT_EQ(single.takePicButton()->pos(), QPoint(172, 10));
    ASSERT_TRUE(single.audioCallButton());
    EXPECT_EQ(single.audioCallButton()->pos(), QPoint(246, 10));
    EXPECT_EQ(single.videoCallButton()->pos(), QPoint(24, 80));

    IMChatBarMoreView group(QRect(0, 46, 320, 100), IMChatBarMoreView::GroupChat);
    EXPECT_EQ(group.height(), 80);
    EXPECT_EQ(group.audioCallButton(), nullptr);
    EXPECT_EQ(group.videoCallButton(), nullptr);
}
