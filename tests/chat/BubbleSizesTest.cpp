// Bubble sizes and message row heights by kind and side.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "chat/BubbleGeometry.h"
#include "chat/BubbleText.h"
#include "chat/IMChatAudioBubbleView.h"
#include "chat/IMChatImageBubbleView.h"
#include "chat/IMChatLocationBubbleView.h"
#include "chat/IMChatTextBubbleView.h"
#include "chat/IMChatViewCell.h"
#include "chat/MessageModel.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/ImageView.h"

#include <gtest/gtest.h>

namespace {
// Type and side are enough for most size rules here; content, time or picture size are filled in
// by the tests that need them. A messageType of 1 stands for a group in the row height cases.
MessageModel modelOf(int type, bool isSender, int messageType = 0)
{
    MessageModel model;
    model.type = type;
    model.isSender = isSender;
    model.messageType = messageType;
    return model;
}
} // namespace

TEST(BubbleSizesTest, PictureLongerSideBecomes120)
{
    struct Case
    {
        QSizeF picture;
        QSizeF bubble;
        double rowBubbleHeight;
    };
    // The picture is scaled until its longer side is 120, then 21 is added to the width and 16 to
    // the height. So 400 x 300 becomes 120 x 90 and the bubble 141 x 106. A size with a zero side
    // counts as 120 x 120, which gives 141 x 136.
    const Case cases[] = {
        {{400, 300}, {141, 106}, 106},
        {{300, 400}, {111, 136}, 136},
        {{0, 0}, {141, 136}, 136},
        {{500, 0}, {141, 136}, 136},
        {{200, 200}, {141, 136}, 136},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BubbleGeometry::imageBubbleSize(c.picture), c.bubble) << c.picture.width() << "x" << c.picture.height();
        // The row height is worked out without a view, so this function must agree with the size
        // the view takes, or rows would overlap or gape.
        EXPECT_DOUBLE_EQ(BubbleGeometry::imageBubbleHeight(c.picture), c.rowBubbleHeight);
    }
    for (bool own : {true, false}) {
        MessageModel model = modelOf(2, own);
        model.size = QSizeF(400, 300);
        IMChatImageBubbleView bubble;
        bubble.setModel(model);
        bubble.sizeToFit();
        // The side moves the picture within the bubble but does not change the bubble's size.
        EXPECT_EQ(bubble.size(), QSize(141, 106));
        // The picture fills the content frame beside the arrow.
        EXPECT_EQ(bubble.imageView()->geometry(), QRect(own ? 8 : 13, 8, 120, 90));
    }
}

TEST(BubbleSizesTest, TextWrapsAt200AndKeepsAMinimumHeightOnlyForTheView)
{
    MessageModel shortText = modelOf(1, false);
    shortText.content = QStringLiteral("好的");
    IMChatTextBubbleView bubble;
    bubble.setModel(shortText);
    // The expected sizes build on the measured text, so the test does not depend on the font: 24
    // is added across and 16 down.
    const QSizeF measured = BubbleText::measure(shortText.content, 200);
    EXPECT_EQ(bubble.sizeThatFits(), QSizeF(measured.width() + 24, 40));
    // Makes sure that one line really is lower than 40; otherwise the minimum would not be at work
    // in the check above.
    EXPECT_LT(measured.height() + 16, 40);
    // The static height has no minimum of 40, unlike the view's own size. Row heights therefore
    // come from a smaller value than the view asks for.
    EXPECT_DOUBLE_EQ(IMChatTextBubbleView::heightForBubbleWithObject(shortText), measured.height() + 16);

    MessageModel longText = modelOf(1, true);
    // A single word of 120 letters has no space to break at, so it only fits if the text may wrap
    // inside a word.
    longText.content = QString(120, QLatin1Char('m'));
    bubble.setModel(longText);
    const QSizeF size = bubble.sizeThatFits();
    // The limit is 200 for the text plus 24 for the margins.
    EXPECT_LE(size.width(), 224);
    EXPECT_GE(size.width(), 200);
    EXPECT_GT(size.height(), 40);
    EXPECT_GT(IMChatTextBubbleView::heightForBubbleWithObject(longText),
              IMChatTextBubbleView::heightForBubbleWithObject(shortText) * 2);
}

TEST(BubbleSizesTest, VoiceAndLocationHaveFixedHeights)
{
    MessageModel voice = modelOf(5, false);
    voice.time = 7;
    IMChatAudioBubbleView audio;
    audio.setModel(voice);
    audio.sizeToFit();
    EXPECT_EQ(audio.size(), QSize(81, 41));
    EXPECT_EQ(audio.timeLabel()->text(), QStringLiteral("7'"));
    EXPECT_EQ(audio.timeLabel()->x(), 48);
    // A voice message of length 0 shows no time at all rather than "0'", and the reused view must
    // clear the "7'" of the earlier model.
    voice.time = 0;
    audio.setModel(voice);
    EXPECT_EQ(audio.timeLabel()->text(), QString());

    // The address counts as at least 95 wide: 40 is raised to 95 and gives 95 + 21 = 116, while
    // 130 gives 130 + 21 = 151. The height does not depend on it.
    EXPECT_EQ(BubbleGeometry::locationBubbleSize(40), QSizeF(116, 111));
    EXPECT_EQ(BubbleGeometry::locationBubbleSize(130), QSizeF(151, 111));
    MessageModel place = modelOf(4, true);
    place.address = QStringLiteral("上海市浦东新区世纪大道一号国际会展中心北门");
    IMChatLocationBubbleView location;
    location.setModel(place);
    const double address = IMChatLocationBubbleView::addressWidth(place.address);
    // A long address is held to 130, and the rest wraps.
    EXPECT_LE(address, 130);
    EXPECT_EQ(location.sizeThatFits(), QSizeF(qMax(address, 95.0) + 21, 111));
}

TEST(BubbleSizesTest, LocationAddressWrapsAtAnyCharacterAsItIsMeasured)
{
    // Coordinates have no space to wrap at: the label must not cut them at its right edge.
    MessageModel place = modelOf(4, true);
    place.address = QStringLiteral("31.23082, 121.47410");
    IMChatLocationBubbleView location;
    location.setModel(place);
    location.resize(location.sizeThatFits().toSize());
    location.show();
    QLabel *label = location.addressLabel();
    // With a width of 0 both images below would be null and equal, so the comparison would prove
    // nothing.
    ASSERT_GT(label->width(), 0);
    EXPECT_EQ(label->text(), place.address);
    // Measures with the same font, flags and rectangle as the label, so a label that wraps by
    // other rules shows up as a difference.
    const QRect laidOut =
        QFontMetrics(label->font()).boundingRect(label->contentsRect(), IMChatLocationBubbleView::addressTextFlags(),
                                                 place.address);
    EXPECT_LE(laidOut.right(), label->contentsRect().right());
    EXPECT_LE(laidOut.height(), label->height());

    QImage drawn(label->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    // DrawChildren alone leaves out the window background, so only the text lands on the black
    // ground.
    label->render(&drawn, {}, {}, QWidget::DrawChildren);
    QImage expected(label->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setFont(label->font());
        painter.setPen(Qt::white);
        painter.drawText(label->contentsRect(), IMChatLocationBubbleView::addressTextFlags(), place.address);
    }
    // Pixel by pixel, the label must draw what the flags used for measuring would draw.
    EXPECT_EQ(drawn, expected);
}

TEST(BubbleSizesTest, RowHeightsBySideAndConversationType)
{
    struct Case
    {
        int type;
        bool isSender;
        int messageType;
        double row;
    };
    // The whole row is the bubble plus 25, plus another 8. A voice row is 41 + 25 + 8 = 74. For a
    // received group message the first sum is raised to 70, so it becomes 70 + 8 = 78. The own
    // group message stays at 74, since the minimum does not apply to it.
    const Case cases[] = {
        {5, false, 0, 74}, {5, true, 1, 74}, {5, false, 1, 78}, // voice: 41 + 25, at least 70 in groups
        {4, false, 0, 144}, {4, true, 1, 144},                  // location: 111
        {6, false, 0, 73},                                      // a command has no bubble: 40
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(IMChatViewCell::tableViewHeightForRow(modelOf(c.type, c.isSender, c.messageType)), c.row)
            << c.type << " " << c.isSender << " " << c.messageType;
    // A text bubble of 33.7 counts as 33.
    EXPECT_DOUBLE_EQ(BubbleGeometry::rowHeight(33.7, false, false), 66);
    // In a group 33 + 25 = 58 is raised to 70, and 8 more make 78; outside one the same bubble
    // gives 33 + 25 + 8 = 66.
    EXPECT_DOUBLE_EQ(BubbleGeometry::rowHeight(33.7, false, true), 78);
}

TEST(BubbleSizesTest, ReuseIdentifierNamesSideAndKind)
{
    EXPECT_EQ(IMChatViewBaseCell::cellIdentifierForMessageModel(modelOf(1, true)), "MessageCellSenderText");
    EXPECT_EQ(IMChatViewBaseCell::cellIdentifierForMessageModel(modelOf(5, false)), "MessageCellReceiverAudio");
    EXPECT_EQ(IMChatViewBaseCell::cellIdentifierForMessageModel(modelOf(3, false)), "MessageCellReceiverVideo");
    // A command has no kind in its identifier, only the side.
    EXPECT_EQ(IMChatViewBaseCell::cellIdentifierForMessageModel(modelOf(6, true)), "MessageCellSender");
}

TEST(BubbleSizesTest, OwnMessageStatusFollowsDeliveryState)
{
    struct Case
    {
        ImDeliveryState state;
        bool acked;
        bool container, spinner, resend, read;
    };
    // Pending counts like failed: it offers a resend and no spinner. A delivered message that was
    // not read shows nothing, so there the whole container is hidden.
    const Case cases[] = {
        {ImDeliveryState::Pending, false, true, false, true, false},
        {ImDeliveryState::Failed, false, true, false, true, false},
        {ImDeliveryState::Delivering, false, true, true, false, false},
        {ImDeliveryState::Delivered, true, true, false, false, true},
        {ImDeliveryState::Delivered, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        MessageModel model = modelOf(1, true);
        model.content = QStringLiteral("hi");
        model.message.deliveryState = c.state;
        model.message.isReadAcked = c.acked;
        IMChatViewCell cell(model, IMChatViewBaseCell::cellIdentifierForMessageModel(model));
        cell.resize(320, 60);
        cell.setMessageModel(model);
        const QString label = QStringLiteral("state %1 acked %2").arg(int(c.state)).arg(c.acked);
        // The cell is never shown, so isVisible would be false throughout. isVisibleTo asks
        // whether the part would be visible if the cell were.
        EXPECT_EQ(cell.activityView()->isVisibleTo(&cell), c.container) << label.toStdString();
        // Asked relative to the container, so the answer is the button's own state even when the
        // container is hidden.
        EXPECT_EQ(cell.retryButton()->isVisibleTo(cell.activityView()), c.resend) << label.toStdString();
        EXPECT_EQ(cell.hasRead()->isVisibleTo(cell.activityView()), c.read) << label.toStdString();
        EXPECT_EQ(cell.activity()->isAnimating(), c.spinner) << label.toStdString();
        // The container stands 5 left of the bubble, as wide as the read label when shown.
        const int width = c.read ? cell.hasRead()->width() : 20;
        // QRect::right is x + width - 1, one less than the true edge. A container at x 100 and 20
        // wide has right 119, and the 1 makes it 120.
        EXPECT_EQ(cell.activityView()->geometry().right() + 1, cell.bubbleView()->x() - 5);
        EXPECT_EQ(cell.activityView()->width(), width);
    }
    MessageModel theirs = modelOf(1, false);
    IMChatViewCell received(theirs, IMChatViewBaseCell::cellIdentifierForMessageModel(theirs));
    // Received messages have no status container, so code that handles both sides must check this
    // pointer for null.
    EXPECT_EQ(received.activityView(), nullptr);
}
