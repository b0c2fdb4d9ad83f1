/*
 * Styles the inherited text label as a centred grey caption on a transparent row that shows no
 * selection.
 */
#include "chat/IMChatTimeCell.h"

#include <QLabel>

#include "chat/ChatStyle.h"

IMChatTimeCell::IMChatTimeCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    // Plain format shows any markup in the text as typed.
    textLabel()->setTextFormat(Qt::PlainText);
    textLabel()->setAlignment(Qt::AlignCenter);
    textLabel()->setFont(ChatStyle::systemFont(14));
    textLabel()->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
}
