#pragma once

#include "platform/widgets/TableViewCell.h"

// The row with a time text between messages ("MessageCellTime", 40 high).
class IMChatTimeCell : public TableViewCell
{
public:
    explicit IMChatTimeCell(const QString &reuseIdentifier = QStringLiteral("MessageCellTime"),
                            QWidget *parent = nullptr);
};
