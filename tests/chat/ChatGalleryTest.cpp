// Renders every bubble kind on both sides, and the messages tab, to <build>/gallery/*.png so a
// person can look at them.
#include <QDir>
#include <QLinearGradient>
#include <QLabel>
#include <QPainter>

#include "chat/ChatListViewController.h"
#include "chat/IMChatBaseBubbleView.h"
#include "chat/IMChatTimeCell.h"
#include "chat/IMChatViewCell.h"
#include "chat/IMFaceView.h"
#include "chat/IMRotbotChatViewCell.h"
#include "chat/MessageExtKeys.h"
#include "chat/RobotManager.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"

#include "ChatTestSupport.h"

namespace {

// The gradient covers the whole rectangle, which matters because a new QImage starts with
// undefined pixels. Running from corner to corner, it also makes a stretched or cropped picture
// easy to spot.
QImage samplePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor(80, 150, 230));
    gradient.setColorAt(1, QColor(250, 200, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Builds a model by hand, without the service, with just the fields its kind needs. The numbers 1
// to 5 stand in the same order as the names in the gallery test; another number would get only the
// common fields.
MessageModel sample(int type, bool isSender)
{
    MessageModel model;
    model.type = type;
    model.isSender = isSender;
    model.messageType = isSender ? 0 : 1;
    model.nickName = QStringLiteral("李四");
    model.message.deliveryState = ImDeliveryState::Delivered;
    // Only an own message can have been read by the partner, so the received side stays without
    // the mark.
    model.message.isReadAcked = isSender;
    model.message.from = isSender ? QStringLiteral("1024") : QStringLiteral("1025");
    switch (type) {
    case 1:
        // Chinese text, a character given as raw UTF-8 bytes and a web address share one message,
        // so the bubble has to lay them all out together.
        model.content = QStringLiteral("你好") + QString::fromUtf8("\xF0\x9F\x91\x8D")
                        + QStringLiteral(" 展位图在 www.example.com/booth 请查看,明天上午十点见。");
        break;
    case 2:
        model.size = QSizeF(400, 300);
        model.image = model.thumbnailImage = samplePicture(400, 300);
        break;
    case 3:
        // Upright, while the picture of type 2 is wide with the same side lengths, so the gallery
        // shows both ways of fitting a picture.
        model.size = QSizeF(300, 400);
        model.image = model.thumbnailImage = samplePicture(300, 400);
        break;
    case 4:
        model.address = QStringLiteral("上海市浦东新区世纪大道1号");
        break;
    case 5:
        model.time = 12;
        break;
    }
    return model;
}

} // namespace

class ChatGalleryTest : public ChatFixture
{
};

TEST_F(ChatGalleryTest, EveryBubbleKindOnBothSides)
{
    const QStringList kinds{"text", "image", "video", "location", "audio"};
    for (int type = 1; type <= 5; ++type) {
        for (bool own : {true, false}) {
            const MessageModel model = sample(type, own);
            IMChatViewCell cell(model, IMChatViewBaseCell::cellIdentifierForMessageModel(model));
            // The height comes from the static row calculation, as a table would ask for it, and
            // not from the finished cell. The two have to agree for the next check to hold.
            cell.resize(320, int(IMChatViewCell::tableViewHeightForRow(model)));
            cell.setMessageModel(model);
            cell.show();
            drainEvents();
            ASSERT_NE(cell.bubbleView(), nullptr);
            // The whole bubble must lie inside the calculated row; if the height were too small,
            // it would run into the next message.
            EXPECT_TRUE(cell.rect().contains(cell.bubbleView()->geometry())) << type << own;
            shoot(&cell, QStringLiteral("chat_bubble_%1_%2").arg(kinds.at(type - 1), own ? "sender" : "receiver"));
        }
    }
    // A robot's menu, a time row and the emoji panel.
    RobotManager::sharedInstance().addRobotsToMemory({ImRobot{QStringLiteral("robot01"), QStringLiteral("小助手")}});
    MessageModel menu = sample(1, false);
    menu.messageType = 0;
    menu.message.from = QStringLiteral("robot01");
    // The menu travels in the extension map, nested as message type, then choice, then a title and
    // a list of two entries. The text that sample() filled in stays in the model's content.
    menu.message.ext = {{MessageExtKeys::robotMessage(), true},
                        {MessageExtKeys::msgtype(),
                         QVariantMap{{MessageExtKeys::choice(),
                                      QVariantMap{{MessageExtKeys::choiceTitle(), QStringLiteral("您想了解:")},
                                                  {MessageExtKeys::choiceList(),
                                                   QVariantList{QStringLiteral("展会时间"), QStringLiteral("参展流程")}}}}}}};
    IMRotbotChatViewCell robot(menu, IMChatViewBaseCell::cellIdentifierForMessageModel(menu));
    robot.resize(320, int(IMChatViewCell::tableViewHeightForRow(menu)));
    robot.setMessageModel(menu);
    robot.show();
    shoot(&robot, QStringLiteral("chat_bubble_robot_menu_receiver"));
    IMChatTimeCell time;
    time.textLabel()->setText(QStringLiteral("10:24"));
    time.resize(320, 40);
    time.show();
    shoot(&time, QStringLiteral("chat_time_row"));
    IMFaceView faces;
    faces.resize(320, 200);
    faces.show();
    shoot(&faces, QStringLiteral("chat_emoji_panel"));
}

TEST_F(ChatGalleryTest, MessagesTabBothFaces)
{
    PhoneScreen::setSize(320, 568);
    addMiniUser(1025, QStringLiteral("李四"));
    LocalImClient &lisi = world.user(QStringLiteral("1025"));
    LocalImClient &service = world.user(QStringLiteral("1"));
    // Three messages from two senders: the two from 李四 belong to one conversation, so the list is
    // expected to have two rows.
    sendFrom(service, ImMessageBody::textBody(QStringLiteral("您好,有什么可以帮您?")));
    sendFrom(lisi, ImMessageBody::textBody(QStringLiteral("你好[(D)]")));
    sendFrom(lisi, ImMessageBody::voiceBody(world.writeImage(QStringLiteral("v.amr")), "v.amr", 3));

    auto *list = new ChatListViewController;
    NavigationController nav(list);
    nav.resize(320, 568);
    nav.show();
    drainEvents();
    list->refreshDataSource();
    // The state is passed to the list directly, so the picture shows it as disconnected while the
    // service goes on working.
    list->networkChanged(ImConnectionState::Disconnected);
    drainEvents();
    EXPECT_EQ(list->dataSource().size(), 2);
    EXPECT_FALSE(list->searchController()->isActive());
    shoot(&nav, QStringLiteral("chat_list_logged_in"));

    KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
    // The same list has to change its face in place. Clearing the flag is not enough for the test;
    // the list is told to look at it again before the second picture.
    list->checkAndSetupSubviews();
    drainEvents();
    shoot(&nav, QStringLiteral("chat_list_logged_out"));
}
