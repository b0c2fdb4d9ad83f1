#include "chat/BaseTableViewCell.h"

#include <QLabel>
#include <QMouseEvent>

#include "chat/ChatStyle.h"
#include "chat/ProfileViews.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

BaseTableViewCell::BaseTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    m_bottomLine = new QWidget(contentView());
    m_bottomLine->setAttribute(Qt::WA_StyledBackground);
    m_bottomLine->setStyleSheet(QStringLiteral("background: rgba(207, 210, 213, 179);"));
    textLabel()->setStyleSheet(QStringLiteral("background: transparent;"));
    textLabel()->setTextFormat(Qt::PlainText);
    setSeparatorHidden(true);
}

void BaseTableViewCell::setUsername(const QString &username)
{
    m_username = username;
    ProfileViews::setTextWithUsername(textLabel(), username);
    ProfileViews::imageWithUsername(imageView(), username, imageView()->image());
    layoutSubviews();
}

void BaseTableViewCell::headerLongPress(PressState state)
{
    if (state != PressState::Began)
        return;
    if (m_delegate && m_indexPath)
        m_delegate->cellImageViewLongPressAtIndexPath(*m_indexPath);
}

void BaseTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    ImageView *avatar = imageView();
    avatar->setGeometry(10, 4, 42, 42);
    QLabel *text = textLabel();
    text->setFont(ChatStyle::systemFont(16));
    const QRect standard = text->geometry();
    text->setGeometry(avatar->geometry().right() + 1 + 10, standard.y(), standard.width(), standard.height());
    const int lineY = contentView()->height() - 1;
    m_bottomLine->setGeometry(0, lineY, PhoneScreen::width(), 1);
    m_bottomLine->raise();
}

void BaseTableViewCell::mousePressEvent(QMouseEvent *event)
{
    m_pressBegan = false;
    m_pressTimer.start(kLongPressMs, false, [this] {
        m_pressBegan = true;
        headerLongPress(PressState::Began);
    });
    TableViewCell::mousePressEvent(event);
}

void BaseTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressTimer.stop();
    if (m_pressBegan)
        headerLongPress(PressState::Ended);
    m_pressBegan = false;
    TableViewCell::mouseReleaseEvent(event);
}
