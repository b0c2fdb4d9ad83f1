/*
 * Arranges an avatar, a name and one bubble in a table row, mirrored for the user's own messages.
 * The constructor keeps the model but fills nothing in; setMessageModel does that after a bubble
 * has been attached with setBubbleView. It sizes the bubble before layoutSubviews, which needs the
 * final width to place a bubble against the avatar on the right.
 */
#include "chat/IMChatViewBaseCell.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "chat/ChatStyle.h"
#include "chat/IMChatBaseBubbleView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kHead = 40;
constexpr int kMargin = 5;
constexpr int kTop = 8;
} // namespace

IMChatViewBaseCell::IMChatViewBaseCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
    , m_messageModel(model)
    , m_headImageView(new ImageView(contentView()))
    , m_nameLabel(plainLabel(contentView()))
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    m_headImageView->resize(kHead, kHead);
    // The avatar's mouse events are handled in eventFilter, so ImageView needs no click support of
    // its own.
    m_headImageView->installEventFilter(this);
    m_nameLabel->setFont(ChatStyle::systemFont(12));
    m_nameLabel->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
}

QString IMChatViewBaseCell::cellIdentifierForMessageModel(const MessageModel &model)
{
    QString identifier = QStringLiteral("MessageCell");
    identifier += model.isSender ? QStringLiteral("Sender") : QStringLiteral("Receiver");
    // A sent text message gives "MessageCellSenderText". An unlisted type gives just the part up
    // to the side, such as "MessageCellSender".
    switch (model.type) {
    case 1: return identifier + QStringLiteral("Text");
    case 2: return identifier + QStringLiteral("Image");
    case 3: return identifier + QStringLiteral("Video");
    case 4: return identifier + QStringLiteral("Location");
    case 5: return identifier + QStringLiteral("Audio");
    default: return identifier;
    }
}

void IMChatViewBaseCell::setBubbleView(IMChatBaseBubbleView *bubble)
{
    m_bubbleView = bubble;
    // The content view becomes the bubble's parent and thereby its owner.
    if (bubble)
        bubble->setParent(contentView());
}

void IMChatViewBaseCell::setMessageModel(const MessageModel &model)
{
    m_messageModel = model;
    // Message type 0 shows no name. Just the visibility is set here, not the label's text.
    m_nameLabel->setHidden(model.messageType == 0);
    // The default head is set when there is no usable address, so a reused cell doesn't keep the
    // previous sender's picture.
    const QImage head = ChatStyle::image(QStringLiteral("chatListCellHead"));
    if (model.headImageURL.isValid() && !model.headImageURL.isEmpty())
        m_headImageView->setImageWithUrl(model.headImageURL.toString(), head);
    else
        m_headImageView->setImage(head);
    if (m_bubbleView) {
        m_bubbleView->setModel(model);
        m_bubbleView->sizeToFit();
    }
    layoutSubviews();
}

void IMChatViewBaseCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    if (!m_headImageView || !m_nameLabel) // still being built
        return;
    const int w = contentView()->width();
    const bool own = m_messageModel.isSender;
    m_headImageView->move(own ? w - kHead - kMargin : kMargin, kTop);
    m_nameLabel->adjustSize();
    // The name starts at 40 + 10 + 5 = 55 with a fixed width of 180; adjustSize is called first
    // for its height alone.
    m_nameLabel->setGeometry(kHead + 10 + kMargin, kTop, 180, m_nameLabel->height());
    if (!m_bubbleView)
        return;
    // In a row 375 wide the own avatar is at x = 330, so a bubble 100 wide goes to 330 - 100 - 5 =
    // 225. On the other side x = 50 clears the avatar, and y = 25 instead of 8 leaves room for a
    // shown name.
    if (own)
        m_bubbleView->move(m_headImageView->x() - m_bubbleView->width() - kMargin, kTop);
    else
        m_bubbleView->move(50, m_messageModel.messageType == 0 ? kTop : 25);
}

bool IMChatViewBaseCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headImageView && event->type() == QEvent::MouseButtonRelease) {
        RouterEvents::send(this, RouterEvents::headImageTap(),
                           {{RouterEvents::messageKey(), QVariant::fromValue(m_messageModel)}});
        return true;
    }
    // The press is consumed too, so it doesn't travel on to the row behind the avatar.
    if (watched == m_headImageView && event->type() == QEvent::MouseButtonPress)
        return true;
    return TableViewCell::eventFilter(watched, event);
}
