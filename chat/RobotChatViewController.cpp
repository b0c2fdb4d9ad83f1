/*
 * Specialises the ordinary single chat through two overrides: outgoingExt supplies the robot mark
 * together with the sender's information, and newMessageCell builds the robot cell. The extension
 * is a static method, so it can be had without an open chat.
 */
#include "chat/RobotChatViewController.h"

#include "chat/ChatSendHelper.h"
#include "chat/IMRotbotChatViewCell.h"
#include "chat/MessageExtKeys.h"

RobotChatViewController::RobotChatViewController(const QString &chatter, QWidget *parent)
    : ChatViewController(chatter, ImConversationType::Chat, parent)
{
}

QVariantMap RobotChatViewController::robotMessageExt()
{
    return ChatSendHelper::withSenderInfo({{MessageExtKeys::robotMessage(), true}});
}

QVariantMap RobotChatViewController::outgoingExt() const
{
    return robotMessageExt();
}

IMChatViewCell *RobotChatViewController::newMessageCell(const MessageModel &model, const QString &identifier) const
{
    return new IMRotbotChatViewCell(model, identifier);
}
