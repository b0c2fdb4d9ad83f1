/*
 * Passes Bubbles::Robot to the shared cell and to makeBubble, so both routes choose from the same
 * bubble set.
 */
#include "chat/IMRotbotChatViewCell.h"

IMRotbotChatViewCell::IMRotbotChatViewCell(const MessageModel &model, const QString &reuseIdentifier, QWidget *parent)
    : IMChatViewCell(model, reuseIdentifier, Bubbles::Robot, parent)
{
}

IMChatBaseBubbleView *IMRotbotChatViewCell::bubbleViewForMessageModel(const MessageModel &model)
{
    return makeBubble(model, Bubbles::Robot);
}
