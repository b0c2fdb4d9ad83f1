// Taps on bubbles and cells travel up the parent widgets as named events.
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include "chat/BubbleText.h"
#include "chat/BubbleTextLabel.h"
#include "chat/IMChatAudioBubbleView.h"
#include "chat/IMChatTextBubbleView.h"
#include "chat/IMChatViewCell.h"
#include "chat/IMRobotChatTextBubbleView.h"
#include "chat/IMRotbotChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "chat/RouterEvents.h"
#include "platform/widgets/ImageView.h"

#include "ChatTestSupport.h"

namespace {

// Stands where the chat screen stands: notes every event and ends it.
class RecordingScreen : public QWidget, public RouterResponder
{
public:
    QList<QPair<QString, QVariantMap>> events;
    bool routerEventWithName(const QString &name, const QVariantMap &userInfo) override
    {
        events.append({name, userInfo});
        // Returning true stops the event here, as it would at the real screen.
        return true;
    }
};

MessageModel textModel(const QString &content, bool isSender = false)
{
    MessageModel model;
    model.type = 1;
    model.isSender = isSender;
    model.content = content;
    // The sender id is kept in step with isSender: 1024 for own messages, 1025 for received ones.
    model.message.from = isSender ? QStringLiteral("1024") : QStringLiteral("1025");
    return model;
}


} // namespace

class BubbleEventsTest : public ChatFixture
{
};

TEST_F(BubbleEventsTest, LinkTapCountsFromItsFirstCharacterAndOnlyWebLinksAreLinks)
{
    RecordingScreen screen;
    // The screen is the parent and so deletes the bubble; the raw pointer is valid as long as the
    // screen is.
    auto *bubble = new IMChatTextBubbleView(&screen);
    bubble->setModel(textModel(QStringLiteral("看 www.example.com 或 ftp://x.y")));
    // The size is settled before any tap, because pointOfCharacter lays the text out again at the
    // label's current width.
    bubble->sizeToFit();
    screen.show();
    const QList<TextRun> runs = bubble->textLabel()->runs();
    // This has to stop the test on failure, since runs.first() on an empty list is undefined.
    ASSERT_EQ(runs.size(), 1); // ftp is not a link
    EXPECT_EQ(runs.first().url, QUrl(QStringLiteral("http://www.example.com")));

    // The link begins at index 2, after one character and a space. The tap lands in the middle of
    // that first letter, so a hit range starting one character late would miss it.
    tap(bubble, pointOfCharacter(*bubble, runs.first().start));
    ASSERT_EQ(screen.events.size(), 1);
    EXPECT_EQ(screen.events.first().first, RouterEvents::textUrlTap());
    EXPECT_EQ(screen.events.first().second.value(RouterEvents::urlKey()).toUrl(), runs.first().url);

    // Before the link: a text with links sends nothing for a miss.
    tap(bubble, pointOfCharacter(*bubble, 0));
    EXPECT_EQ(screen.events.size(), 1);

    // A text without links reports the tap with its content and model.
    bubble->setModel(textModel(QStringLiteral("你好")));
    tap(bubble, pointOfCharacter(*bubble, 0));
    ASSERT_EQ(screen.events.size(), 2);
    EXPECT_EQ(screen.events.last().first, RouterEvents::textTap());
    EXPECT_EQ(screen.events.last().second.value(RouterEvents::textKey()).toString(), QStringLiteral("你好"));
    EXPECT_EQ(screen.events.last().second.value(RouterEvents::messageKey()).value<MessageModel>().content,
              QStringLiteral("你好"));
}

TEST_F(BubbleEventsTest, RobotMenuItemsAreTappedOnTheirOwnLines)
{
    // The robot is registered before setModel, because the bubble shows the menu only if the
    // sender is a known robot, as the last part of this test shows.
    RobotManager::sharedInstance().addRobotsToMemory({ImRobot{QStringLiteral("Robot01"), QStringLiteral("小助手")}});
    // The item "A" also occurs in the title: each item still answers on its own line.
    const QVariantMap ext{{MessageExtKeys::robotMessage(), true},
                          {MessageExtKeys::msgtype(),
                           QVariantMap{{MessageExtKeys::choice(),
                                        QVariantMap{{MessageExtKeys::choiceTitle(), QStringLiteral("Choose A or B")},
                                                    {MessageExtKeys::choiceList(), QVariantList{"A", "B"}}}}}}};
    MessageModel menu = textModel(QStringLiteral("ignored"));
    // Registered as "Robot01" but sent from "robot01": the lookup has to ignore case, or the menu
    // would not appear.
    menu.message.from = QStringLiteral("robot01");
    menu.message.ext = ext;

    RecordingScreen screen;
    auto *bubble = new IMRobotChatTextBubbleView(&screen);
    bubble->setModel(menu);
    bubble->sizeToFit();
    screen.show();
    // For a menu the bubble replaces the model's content with the title and one line for each
    // item, so "ignored" is not shown.
    EXPECT_EQ(bubble->model().content, QStringLiteral("Choose A or B\nA\nB"));
    const QList<TextRun> runs = bubble->textLabel()->runs();
    ASSERT_EQ(runs.size(), 2);
    // The title has 13 characters, 0 to 12, and its line break is at 13. So "A" starts at 14, its
    // own break is at 15 and "B" starts at 16. Searching the text for "A" would give 7, inside the
    // title.
    EXPECT_EQ(runs.at(0).start, 14);
    EXPECT_EQ(runs.at(1).start, 16);

    tap(bubble, pointOfCharacter(*bubble, 14));
    tap(bubble, pointOfCharacter(*bubble, 16));
    tap(bubble, pointOfCharacter(*bubble, 7)); // the "A" of the title is no item
    // Three taps give two events: the miss in the title sends nothing.
    ASSERT_EQ(screen.events.size(), 2);
    EXPECT_EQ(screen.events.at(0).first, RouterEvents::menuTap());
    EXPECT_EQ(screen.events.at(0).second.value(RouterEvents::textKey()).toString(), QStringLiteral("A"));
    EXPECT_EQ(screen.events.at(1).second.value(RouterEvents::textKey()).toString(), QStringLiteral("B"));

    // The same extension from someone who is no robot is plain text.
    MessageModel forged = menu;
    // Only the sender changes here, the menu extension stays. The same bubble must drop the runs
    // left from the robot's menu.
    forged.message.from = QStringLiteral("1025");
    bubble->setModel(forged);
    EXPECT_EQ(bubble->model().content, QStringLiteral("ignored"));
    EXPECT_TRUE(bubble->textLabel()->runs().isEmpty());
}

TEST_F(BubbleEventsTest, RedDotOnlyOnUnplayedReceivedVoice)
{
    struct Case
    {
        bool isSender;
        bool isPlayed;
        bool dot;
    };
    for (const Case &c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}}) {
        // Each case has its own row, so no dot from an earlier case can be left over; the bubble
        // goes with its row.
        QWidget row;
        auto *bubble = new IMChatAudioBubbleView(&row);
        MessageModel voice;
        voice.type = 5;
        voice.time = 3;
        voice.isSender = c.isSender;
        voice.isPlayed = c.isPlayed;
        bubble->setModel(voice);
        bubble->sizeToFit();
        bubble->move(50, 8);
        row.show();
        // isVisible is true only when the parents are shown too, so the row has to be shown before
        // this check.
        EXPECT_EQ(bubble->isReadView()->isVisible(), c.dot) << c.isSender << c.isPlayed;
        if (c.dot) {
            // Centred on the top edge at the time label's right end.
            const QPoint centre = bubble->isReadView()->geometry().center() + QPoint(1, 1);
            // The point is in the row's coordinates, so the bubble's offset 50, 8 is part of it,
            // and x comes to 123. QRect::center rounds down for an even size: a dot 10 wide at x
            // 118 gives 122, and the added 1 makes it 123.
            EXPECT_EQ(centre, QPoint(50 + 48 + 30 - 5, 8));
        }
    }
}

TEST_F(BubbleEventsTest, CellPassesEventsUpAndEndsQuietlyOutsideAScreen)
{
    RecordingScreen screen;
    MessageModel model = textModel(QStringLiteral("hi"), true);
    // A failed delivery is the state in which an own message offers the resend button that is
    // clicked below.
    model.message.deliveryState = ImDeliveryState::Failed;
    auto *cell = new IMChatViewCell(model, IMChatViewBaseCell::cellIdentifierForMessageModel(model), &screen);
    cell->resize(320, 60);
    cell->setMessageModel(model);
    screen.resize(320, 60);
    screen.show();

    tap(cell->headImageView(), QPoint(5, 5));
    cell->retryButton()->click();
    // This one starts at the bubble view and must pass through the cell unchanged, while the head
    // picture and the button make the cell send events of its own.
    RouterEvents::send(cell->bubbleView(), RouterEvents::bubbleTap(), {});
    ASSERT_EQ(screen.events.size(), 3);
    EXPECT_EQ(screen.events.at(0).first, RouterEvents::headImageTap());
    EXPECT_EQ(screen.events.at(0).second.value(RouterEvents::messageKey()).value<MessageModel>().content, "hi");
    EXPECT_EQ(screen.events.at(1).first, RouterEvents::resendButtonTap());
    // The event carries the cell itself as a QObject pointer, not a copy of the message, so a
    // receiver may use it only while the cell exists.
    EXPECT_EQ(screen.events.at(1).second.value(RouterEvents::resendCellKey()).value<QObject *>(), cell);
    EXPECT_EQ(screen.events.at(2).first, RouterEvents::bubbleTap());

    // Without a screen above, the same events go nowhere and nothing breaks.
    IMChatViewCell lonely(model, IMChatViewBaseCell::cellIdentifierForMessageModel(model));
    lonely.resize(320, 60);
    lonely.setMessageModel(model);
    lonely.retryButton()->click();
    RouterEvents::send(&lonely, RouterEvents::textTap(), {});
    // A null starting widget is allowed and ends at once.
    RouterEvents::send(nullptr, RouterEvents::textTap(), {});
    // The count is still 3, so nothing sent from the lonely cell reached the screen.
    EXPECT_EQ(screen.events.size(), 3);
}
