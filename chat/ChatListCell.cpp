/*
 * Fills and lays out one row of the chat list: picture, name, last message, time and unread badge.
 * The setters write straight into the labels, and the unread count is also kept because
 * layoutSubviews() needs it to decide whether the badge goes in front. Selection and highlight
 * changes pass through the base class first, and then the badge gets its colours again.
 */
#include "chat/ChatListCell.h"

#include <QLabel>

#include "chat/ChatListRows.h"
#include "chat/ChatStyle.h"
#include "chat/ProfileViews.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// An overload of the shared plainLabel(), told apart by its extra arguments; it makes an eliding
// label, used for the time and the message.
QLabel *plainLabel(QWidget *parent, double points, const QString &colour)
{
    auto *label = new ElidedLabel(parent);
    label->setFont(ChatStyle::systemFont(points));
    label->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(colour));
    return label;
}
} // namespace

ChatListCell::ChatListCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::white);
    setSeparatorHidden(true);
    textLabel()->setTextFormat(Qt::PlainText);
    textLabel()->setFont(ChatStyle::systemFont(16));
    textLabel()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_timeLabel = plainLabel(contentView(), 13, QStringLiteral("black"));
    m_timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detailLabel = plainLabel(contentView(), 15, QStringLiteral("rgb(170, 170, 170)"));
    m_unreadLabel = plainLabel(contentView());
    m_unreadLabel->setTextFormat(Qt::PlainText);
    m_unreadLabel->setAlignment(Qt::AlignCenter);
    m_unreadLabel->hide();
    m_lineView = new QWidget(contentView());
    m_lineView->setAttribute(Qt::WA_StyledBackground);
    m_lineView->setStyleSheet(QStringLiteral("background-color: rgba(207, 210, 213, 178);"));
    paintBadge();
}

void ChatListCell::setImageURL(const QString &url, const QImage &placeholderImage)
{
    if (url.isEmpty()) {
        // The stored URL is forgotten, so setting the same one later loads it again instead of
        // being taken as unchanged.
        m_imageURL.clear();
        imageView()->setImage(placeholderImage);
        return;
    }
    // Setting the same URL again is skipped only while the image view still reports it; if the
    // view has moved on to something else, it is loaded again.
    if (url == m_imageURL && imageView()->loadingUrl() == url)
        return;
    m_imageURL = url;
    imageView()->setImageWithUrl(url, placeholderImage);
}

void ChatListCell::setName(const QString &name)
{
    m_name = name;
    ProfileViews::setTextWithUsername(textLabel(), name);
}

void ChatListCell::setDetailMsg(const QString &detailMsg)
{
    m_detailLabel->setText(detailMsg);
}

void ChatListCell::setTime(const QString &time)
{
    m_timeLabel->setText(time);
}

void ChatListCell::setUnreadCount(qint64 count)
{
    m_unreadCount = count;
    // Zero and negative counts hide the badge and leave its old text, which is replaced before the
    // badge is next shown.
    if (count < 1) {
        m_unreadLabel->hide();
        return;
    }
    m_unreadLabel->setText(ChatListRows::badgeText(count));
    // Text and point size both come from the count, so they have to be set together.
    m_unreadLabel->setFont(ChatStyle::systemFont(ChatListRows::badgePointSize(count)));
    m_unreadLabel->show();
    m_unreadLabel->raise();
}

void ChatListCell::paintBadge()
{
    // The radius is half of the 20-pixel badge, which makes it a circle.
    m_unreadLabel->setStyleSheet(
        QStringLiteral("background-color: red; color: white; border-radius: 10px;"));
}

void ChatListCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // Done after the base class, so its selection look cannot leave the badge in other colours;
    // setHighlighted() keeps the same order.
    paintBadge();
}

void ChatListCell::setHighlighted(bool highlighted)
{
    TableViewCell::setHighlighted(highlighted);
    paintBadge();
}

void ChatListCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // m_lineView is the last child the constructor makes, so once it is set the labels used below
    // exist too.
    if (!m_lineView) // still being built
        return;
    const int screenWidth = PhoneScreen::width();
    imageView()->setGeometry(10, 7, 45, 45);
    textLabel()->setGeometry(65, 7, 175, 20);
    m_detailLabel->setGeometry(65, 30, 175, 20);
    // Ends 10 pixels from the right edge: at a screen width of 320 it runs from 230 to 310.
    m_timeLabel->setGeometry(screenWidth - 90, 7, 80, 16);
    // Overlaps the top right corner of the picture, which spans 10 to 55 across and starts at 7,
    // so the badge must be in front of it.
    m_unreadLabel->setGeometry(45, 0, 20, 20);
    m_lineView->setGeometry(0, contentView()->height() - 1, screenWidth, 1);
    if (m_unreadCount > 0)
        m_unreadLabel->raise();
}
