/*
 * Keeps a fixed 50 by 30 sign at the right edge of the row and shortens the text to make room.
 */
#include "imcontacts/AddFriendCell.h"

#include <QLabel>

#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

AddFriendCell::AddFriendCell(QWidget *parent)
    : BaseTableViewCell(Style::Default, QLatin1String(kReuseIdentifier), parent)
{
    m_addLabel = plainLabel(contentView(), StringTable::text(QStringLiteral("add")));
    m_addLabel->setAlignment(Qt::AlignCenter);
    m_addLabel->setStyleSheet(QStringLiteral("background: rgb(10, 82, 104); color: white; font-size: 14px;"));
    // Lets a tap on the sign reach the row beneath it.
    m_addLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_addLabel->setGeometry(width() - 60, 0, 50, 30);
    layoutSubviews();
}

void AddFriendCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    if (!m_addLabel)
        return;
    QLabel *text = textLabel();
    const QRect r = text->geometry();
    // Takes 70 pixels off the width the base layout has just set, so that call must come first.
    text->setGeometry(r.x(), r.y(), qMax(0, r.width() - 70), r.height());
    m_addLabel->setGeometry(contentView()->width() - 60, (contentView()->height() - 30) / 2, 50, 30);
}
