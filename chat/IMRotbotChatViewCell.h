#pragma once

#include "chat/IMChatViewCell.h"

// The message row of robot chats: robot text bubbles for texts, the usual bubbles otherwise.
class IMRotbotChatViewCell : public IMChatViewCell
{
public:
    IMRotbotChatViewCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent = nullptr);

    static IMChatBaseBubbleView *bubbleViewForMessageModel(const MessageModel &model);
};
